/*
 * Works out where the game keeps its files and where its content lies. The three default
 * directories follow one shared rule and differ in the variable asked and the folder under the
 * home directory; the paths are only put together, not created. The environment is read through a
 * function the caller passes in, so another source can stand in for the real one.
 */
#include "app/Paths.h"

#include <string>
#include <vector>

namespace app {

namespace {

std::filesystem::path XdgDir(const std::function<const char*(const char*)>& getenv,
                             const char* variable, const std::filesystem::path& underHome) {
    const char* xdg = getenv(variable);
    // An unusable value is passed over silently: "/data" gives /data/rollpaint, while "data" falls
    // through to the home directory.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        return std::filesystem::path(xdg) / "rollpaint";
    }
    const char* home = getenv("HOME");
    // Without HOME the path starts at the current folder, as in ./.local/share/rollpaint.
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

std::filesystem::path DefaultConfigDir(const std::function<const char*(const char*)>& getenv) {
    return XdgDir(getenv, "XDG_CONFIG_HOME", ".config");
}

std::filesystem::path FindAssetDir(const std::filesystem::path& executable,
                                   const std::function<const char*(const char*)>& getenv,
                                   std::string* error) {
    // Returned as it is, without looking for scene.json, so a wrong value does not fall back to
    // the other places.
    if (const char* env = getenv("ROLLPAINT_ASSETS"); env && *env) return env;
    std::vector<std::filesystem::path> candidates;
    const std::filesystem::path folder = executable.parent_path();
    if (!folder.empty()) {
        candidates.push_back((folder / ROLLPAINT_INSTALLED_ASSET_DIR).lexically_normal());
        std::error_code ec;
        // Compares the directories themselves rather than their spelling, so a build folder
        // reached through a link still matches. With ec, a build folder that does not exist gives
        // false instead of throwing.
        if (std::filesystem::equivalent(folder, ROLLPAINT_BUILD_DIR, ec)) {
            candidates.push_back(ROLLPAINT_SOURCE_ASSET_DIR);
        }
    }
    std::string looked;
    for (const std::filesystem::path& dir : candidates) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(dir / "scene.json", ec)) return dir;
        looked += (looked.empty() ? "" : ", ") + dir.string();
    }
    if (error) {
        *error = "the game's content (scene.json) is not where it should be";
        if (!looked.empty()) *error += " (looked in " + looked + ")";
        *error += "; reinstall the game, or name the content folder with --assets DIR";
    }
    return {};
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    // A Linux link to the running binary. If it cannot be read, the empty result leaves
    // FindAssetDir with no candidates unless the variable is set.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

}  // namespace app
