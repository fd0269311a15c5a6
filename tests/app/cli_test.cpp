/*
 * Runs the built game as a child process and judges it by its exit code, its standard output and
 * error, and the files it leaves. Each test gets a fresh temporary folder from the fixture, passes
 * its arguments through Run and looks at the result once the process has ended. Where saved
 * progress matters, the test opens the same save database in its own process, to prepare it before
 * the run or check it afterwards.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameProcess.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "game/level/LevelGrids.h"
#include "platform/desktop/SqlitePrefs.h"

namespace {

namespace fs = std::filesystem;
using apptest::GameRun;
using apptest::ReadAll;
using apptest::RunGame;
using nlohmann::json;

// getline drops the newlines and adds nothing after a final one: "a\n\n" gives "a" and "", so the
// blank line after the last dumped level still counts as a line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CliTest : public apptest::GameDirTest {
protected:
    void SetUp() override { fs::create_directory(dir / "data"); }

    // Blocks until the game has ended. Every run truncates the two output files in dir, so a test
    // may call this repeatedly.
    GameRun Run(std::vector<std::string> args) { return RunGame(args, dir); }
};

TEST_F(CliTest, HelpAndVersionExitZero) {
    GameRun help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: rollpaint"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--script"), std::string::npos);

    GameRun version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("rollpaint ")) << version.out;
}

// Code 2 belongs to bad arguments and scripts; content that cannot be loaded ends the game with 1.
TEST_F(CliTest, BadInputExitsTwoNamingTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* mentioned;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames", "x"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--lang", "de"}, "--lang"},
        {{"--ads", "maybe"}, "--ads"},
        {{"--size", "10"}, "--size"},
        {{"--size", "540x960x2"}, "--size"},
        {{"--script", (dir / "missing.txt").string()}, "--script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        GameRun o = Run(c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find(c.mentioned), std::string::npos) << o.err;
    }
}

// Each level as "level N WxH", its H rows of W cell digits, then a blank line.
TEST_F(CliTest, DumpLevelsPrintsEveryGrid) {
    GameRun o = Run({"--dump-levels"});
    ASSERT_EQ(o.exitCode, 0);
    std::vector<std::string> lines = Lines(o.out);
    const auto& levels = game::LevelRows();
    // Without a fixed count, an empty level table and an empty output would agree and pass.
    ASSERT_EQ(levels.size(), 80u);
    // Runs on through the output from level to level: one with H rows takes H + 2 lines, its
    // header, the rows and a blank, and after the last level nothing may be left over.
    std::size_t at = 0;
    for (std::size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n + 1));
        const auto& rows = levels[n];
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], "level " + std::to_string(n + 1) + " " +
                                   std::to_string(rows[0].size()) + "x" +
                                   std::to_string(rows.size()));
        for (std::string_view row : rows) {
            ASSERT_LT(at, lines.size());
            EXPECT_EQ(lines[at++], row);
        }
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at++], "");
    }
    EXPECT_EQ(at, lines.size());
}

// A first run on an empty directory stores only the level counter, and leaves a save file the
// store can open again.
TEST_F(CliTest, ShortHeadlessRunSavesTheLevelOnce) {
    fs::path data = dir / "data";
    GameRun o = Run({"--headless", "--frames", "5", "--trace", "--data-dir", data.string()});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::vector<json> saves;
    for (const std::string& line : Lines(o.out)) {
        // With exceptions off a bad line gives a discarded value, and the assertion stops the test
        // before its fields are looked up.
        json e = json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        EXPECT_LE(e["frame"].get<int>(), 5) << line;
        if (e["event"] == "save") saves.push_back(e);
    }
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["key"], "Level");
    EXPECT_EQ(saves[0]["value"], 0);

    ASSERT_TRUE(fs::is_regular_file(data / "save.db"));
    // Drops what this process logged earlier, so the last check sees only errors from opening and
    // reading the store here.
    engine::Log::Clear();
    std::string error;
    auto store = engine::SqlitePrefs::Open(data, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("Level"), 0);
    EXPECT_TRUE(engine::Log::Errors().empty());
}

// The save file is out of reach all through the run (another program holds it locked for
// writing, or it cannot be opened at all): the game plays on without waiting, the trace says
// every write waits in memory, the notice comes up, and the file keeps what it had.
TEST_F(CliTest, WritesThatCannotReachTheDiskAreTracedAsPendingNotSaved) {
    struct Case {
        const char* name;
        bool locked;  // else save.db is a folder
        // The values of Level expected in save_pending events, in order: 2 then 3 when the file
        // could still be read and held 2, 0 then 1 when there was nothing to start from.
        std::vector<json> pending;
        const char* error;
    };
    const Case cases[] = {
        {"locked", true, {2, 3}, "Could not save"},
        {"not a file", false, {0, 1}, "playing without saving"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / c.name;
        sqlite3* other = nullptr;
        if (c.locked) {
            {
                // The inner scope ends this store's life before the second connection asks for the
                // write lock.
                auto store = engine::SqlitePrefs::Open(data, nullptr);
                ASSERT_NE(store, nullptr);
                store->SetInt("Level", 2);
            }
            ASSERT_EQ(sqlite3_open((data / "save.db").c_str(), &other), SQLITE_OK);
            // BEGIN IMMEDIATE takes SQLite's write lock at once but lets others read, so the game
            // can load the 2 while its own writes are kept out.
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        } else {
            // A folder in the file's place makes opening fail whatever rights the user has.
            fs::create_directories(data / "save.db");
        }
        GameRun o = Run({"--headless", "--autoplay", "1", "--trace", "--data-dir", data.string()});
        // Closing rolls back the open transaction and frees the lock. In the folder case other is
        // still null, which sqlite3_close accepts and ignores.
        sqlite3_close(other);
        ASSERT_EQ(o.exitCode, 0) << o.err;

        std::vector<json> pending;
        bool noticeShown = false;
        bool errorTraced = false;
        for (const json& e : o.Trace()) {
            EXPECT_NE(e["event"], "save") << e.dump();
            // Events differ in their fields, so the event name is compared before text, key or
            // name is looked up: a const json must hold the key it is asked for.
            errorTraced = errorTraced || (e["event"] == "log" && e["text"].get<std::string>().find(
                                                                     c.error) != std::string::npos);
            if (e["event"] == "save_pending" && e["key"] == "Level") pending.push_back(e["value"]);
            noticeShown = noticeShown || (e["event"] == "panel" && e["name"] == "SaveNotice" &&
                                          e["active"] == true);
        }
        EXPECT_EQ(pending, c.pending) << "the start, then the win";
        EXPECT_TRUE(noticeShown);
        EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
        EXPECT_TRUE(errorTraced);
    }

    engine::Log::Clear();
    auto store = engine::SqlitePrefs::Open(dir / "locked", nullptr);
    ASSERT_NE(store, nullptr);
    // The write at the start carried the same 2, so it is the win's 3 that would show here if it
    // had reached the file.
    EXPECT_EQ(store->GetInt("Level"), 2);
}

TEST_F(CliTest, ScriptWithABadLineExitsTwoNamingTheLine) {
    fs::path script = dir / "input.txt";
    std::ofstream(script) << "# warm up\nwait 0.5\n\nswipe right\nswipe sideways\nquit\n";
    GameRun o =
        Run({"--headless", "--script", script.string(), "--data-dir", (dir / "data").string()});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(script.string() + ":5:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("sideways"), std::string::npos) << o.err;
    // A refused script must end the run before a save file is created.
    EXPECT_FALSE(fs::exists(dir / "data" / "save.db"));
}

}  // namespace
