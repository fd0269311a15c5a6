#include "app/Paths.h"

#include <string>

namespace app {

namespace {

std::filesystem::path XdgDir(const std::function<const char*(const char*)>& getenv,
                             const char* variable, const std::filesystem::path& underHome) {
    const char* xdg = getenv(variable);
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "rollpaint";
    }
    const char* home = getenv("HOME");
    std::filesystem::path base = home && *home ? home : ".";
    return base / underHome / "rollpaint";
}

}  // namespace

std::filesystem::path DefaultDataDir(const std::function<const char*(const char*)>& getenv) {
    return XdgDir(getenv, "XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path DefaultCacheDir(const std::function<const char*(const char*)>& getenv) {
    return XdgDir(getenv, "XDG_CACHE_HOME", ".cache");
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
