#pragma once

#include <filesystem>
#include <functional>

namespace app {

// The save directory: $XDG_DATA_HOME/rollpaint, or ~/.local/share/rollpaint when that variable is
// unset, empty or relative.
std::filesystem::path DefaultDataDir(const std::function<const char*(const char*)>& getenv);
// What can be made again (compiled shaders): $XDG_CACHE_HOME/rollpaint, or ~/.cache/rollpaint.
std::filesystem::path DefaultCacheDir(const std::function<const char*(const char*)>& getenv);

// The directory holding scene.json and the sounds: next to the build's sources, else installed.
std::filesystem::path FindAssetDir();

}  // namespace app
