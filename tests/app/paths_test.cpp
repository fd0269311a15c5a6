#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Paths.h"

namespace {

TEST(Paths, SavesAndCacheFollowTheXdgVariablesOrFallBackUnderHome) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        const char* data;
        const char* cache;
    };
    const Case cases[] = {
        {"home only",
         {{"HOME", "/home/ann"}},
         "/home/ann/.local/share/rollpaint",
         "/home/ann/.cache/rollpaint"},
        {"both set",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}},
         "/d/rollpaint",
         "/c/rollpaint"},
        {"relative ones are ignored",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "d"}, {"XDG_CACHE_HOME", "c"}},
         "/home/ann/.local/share/rollpaint",
         "/home/ann/.cache/rollpaint"},
        {"empty ones are ignored",
         {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", ""}, {"XDG_CACHE_HOME", ""}},
         "/home/ann/.local/share/rollpaint",
         "/home/ann/.cache/rollpaint"},
        {"no home", {}, "./.local/share/rollpaint", "./.cache/rollpaint"},
    };
    for (const Case& c : cases) {
        auto getenv = [&c](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(app::DefaultDataDir(getenv), c.data) << c.what;
        EXPECT_EQ(app::DefaultCacheDir(getenv), c.cache) << c.what;
    }
}

}  // namespace
