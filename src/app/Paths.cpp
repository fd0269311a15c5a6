#include "app/Paths.h"

#include <string>

namespace app {

std::filesystem::path DefaultDataDir(const std::function<const char*(const char*)>& getenv) {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "rollpaint";
    }
    const char* home = getenv("HOME");
    std::filesystem::path base = home && *home ? home : ".";
    return base / ".local" / "share" / "rollpaint";
}

std::filesystem::path FindAssetDir() {
    std::error_code ec;
    if (const char* env = std::getenv("ROLLPAINT_ASSETS"); env && *env) return env;
    if (std::filesystem::exists(std::filesystem::path(ROLLPAINT_ASSET_DIR) / "scene.json", ec)) {
        return ROLLPAINT_ASSET_DIR;
    }
    return ROLLPAINT_INSTALLED_ASSET_DIR;
}

}  // namespace app
