#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Starts argv[0] (looked up on PATH) with argv as its argument vector, never through a shell, and
// returns without waiting for it. The child is reaped when it ends. Returns whether the program
// was started; when it was not, one error line goes to the log.
bool SpawnDetached(const std::vector<std::string>& argv);

// Hands url to the desktop's opener (xdg-open) as a single argument. (The browser build defines
// it as a new tab.)
void OpenUrlInBrowser(std::string_view url);

}  // namespace engine
