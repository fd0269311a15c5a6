#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace app {

// The save directory: $XDG_DATA_HOME/rollpaint, or ~/.local/share/rollpaint when that variable is
// unset, empty or relative.
std::filesystem::path DefaultDataDir(const std::function<const char*(const char*)>& getenv);
// What can be made again (compiled shaders): $XDG_CACHE_HOME/rollpaint, or ~/.cache/rollpaint.
std::filesystem::path DefaultCacheDir(const std::function<const char*(const char*)>& getenv);
// Settings kept outside the save (where the window was): $XDG_CONFIG_HOME/rollpaint, or
// ~/.config/rollpaint.
std::filesystem::path DefaultConfigDir(const std::function<const char*(const char*)>& getenv);

// The directory holding scene.json and the sounds. $ROLLPAINT_ASSETS when set; else the installed
// share/rollpaint found relative to the executable's own folder, so an installed tree can move;
// else, for a binary still in the build folder it was built in, the source tree's assets. Empty
// when none holds scene.json, with *error naming every place looked in.
std::filesystem::path FindAssetDir(const std::filesystem::path& executable,
                                   const std::function<const char*(const char*)>& getenv,
                                   std::string* error);

// The running program's own file, or empty when the system does not say.
std::filesystem::path ExecutablePath();

}  // namespace app
