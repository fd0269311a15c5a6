#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backends/sdl/DesktopWindow.h"

namespace app {

// Loads the window module (and so the libraries it links) and keeps it loaded, reporting
// nothing: run on a worker, it overlaps other start-up work, and OpenWindow then finds the
// module loaded. Its failures are OpenWindow's to report.
void PreloadWindowModule(const std::filesystem::path& executable);

// Loads the window module and opens a window through it. The module is looked for in the
// executable's own folder (a build tree), then in the installed lib/rollpaint found relative to
// that folder, so an installed tree can move. nullptr and a message in *error when the module is
// missing or cannot be loaded, or when the window cannot open.
std::unique_ptr<backends::DesktopWindow> OpenWindow(const std::filesystem::path& executable,
                                                    const backends::WindowOptions& options,
                                                    std::string* error);

}  // namespace app
