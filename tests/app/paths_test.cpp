/*
 * Checks where the game keeps its files and where it looks for its content. The folder functions
 * take the variable lookup as a parameter, so the tests pass lambdas and leave the real
 * environment alone. The first test runs a table of environments through the three folder
 * functions; the second builds a small installed tree in a temporary folder and takes its content
 * away again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/Paths.h"
#include "support/ScopedTempDir.h"

namespace {

TEST(Paths, SavesCacheAndConfigFollowTheXdgVariablesOrFallBackUnderHome) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* data;
        const char* cache;
        const char* config;
    };
    // Only an absolute XDG path is used: "/d" gives "/d/rollpaint", while "d" and "" fall back to
    // the folder under HOME. Without HOME the fallback starts from the current folder.
    const Case cases[] = {
        {"home only",
         {{"HOME", "/home/ann"}},
         "/home/ann/.local/share/rollpaint",
         "/home/ann/.cache/rollpaint",
         "/home/ann/.config/rollpaint"},
        {"all set",
         {{"HOME", "/home/ann"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_CACHE_HOME", "/c"},
          {"XDG_CONFIG_HOME", "/s"}},
         "/d/rollpaint",
         "/c/rollpaint",
         "/s/rollpaint"},
        {"relative ones are ignored",
         {{"HOME", "/home/ann"},
          {"XDG_DATA_HOME", "d"},
          {"XDG_CACHE_HOME", "c"},
          {"XDG_CONFIG_HOME", "s"}},
         "/home/ann/.local/share/rollpaint",
         "/home/ann/.cache/rollpaint",
         "/home/ann/.config/rollpaint"},
        {"empty ones are ignored",
         {{"HOME", "/home/ann"},
          {"XDG_DATA_HOME", ""},
          {"XDG_CACHE_HOME", ""},
          {"XDG_CONFIG_HOME", ""}},
         "/home/ann/.local/share/rollpaint",
         "/home/ann/.cache/rollpaint",
         "/home/ann/.config/rollpaint"},
        {"no home", {}, "./.local/share/rollpaint", "./.cache/rollpaint", "./.config/rollpaint"},
    };
    for (const Case& c : cases) {
        // Answers like the C getenv: null for a variable that is not set, an empty string for one
        // set to nothing. The pointer refers into the case's own map, which outlives the calls.
        auto getenv = [&c](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(app::DefaultDataDir(getenv), c.data) << c.what;
        EXPECT_EQ(app::DefaultCacheDir(getenv), c.cache) << c.what;
        EXPECT_EQ(app::DefaultConfigDir(getenv), c.config) << c.what;
    }
}

// An installed tree found from wherever it was moved, the variable before it, and a clear word
// naming the place looked in when the content is gone.
TEST(Paths, ContentIsFoundBesideTheExecutable) {
    namespace fs = std::filesystem;
    const support::ScopedTempDir temp("rollpaint-paths");
    const fs::path& prefix = temp.Path();
    const fs::path executable = prefix / "bin" / "rollpaint";
    // Normalised by text alone, since paths compare element by element and a leftover ".." would
    // make equal folders differ. The bin folder and the executable are never created; only their
    // path matters.
    const fs::path content =
        (executable.parent_path() / ROLLPAINT_INSTALLED_ASSET_DIR).lexically_normal();
    fs::create_directories(content);
    std::ofstream(content / "scene.json") << "{}";
    auto noVariables = [](const char*) -> const char* { return nullptr; };
    std::string error;

    EXPECT_EQ(app::FindAssetDir(executable, noVariables, &error), content);
    auto variable = [](const char* name) -> const char* {
        return std::string(name) == "ROLLPAINT_ASSETS" ? "/elsewhere" : nullptr;
    };
    // The variable wins even while good content lies beside the executable.
    EXPECT_EQ(app::FindAssetDir(executable, variable, &error), "/elsewhere");

    // The folder itself stays, so this shows that a folder without scene.json is not taken as
    // content.
    fs::remove(content / "scene.json");
    EXPECT_EQ(app::FindAssetDir(executable, noVariables, &error), fs::path());
    EXPECT_NE(error.find(content.string()), std::string::npos) << error;
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

}  // namespace
