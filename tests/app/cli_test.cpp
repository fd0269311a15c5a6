#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "engine/services/SqlitePrefs.h"
#include "game/level/LevelGrids.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built game with these arguments, its output caught in files under dir, in an
// English environment so that nothing depends on the machine's language.
Outcome RunGame(const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "LANGUAGE" || name == "LANG" || name.starts_with("LC_") ||
            name == "ROLLPAINT_ASSETS") {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("LANG=en_US.UTF-8");
    std::vector<std::string> argv{ROLLPAINT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (std::string& s : strings) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    fs::path out = dir / "stdout.txt";
    fs::path err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome o;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argp[0];
        return o;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = ReadAll(out);
    o.err = ReadAll(err);
    return o;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rollpaint-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directory(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome Run(std::vector<std::string> args) { return RunGame(args, dir); }

    fs::path dir;
};

TEST_F(CliTest, HelpAndVersionExitZero) {
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: rollpaint"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--script"), std::string::npos);

    Outcome version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("rollpaint ")) << version.out;
}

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
        Outcome o = Run(c.args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_NE(o.err.find(c.mentioned), std::string::npos) << o.err;
    }
}

// Each level as "level N WxH", its H rows of W cell digits, then a blank line.
TEST_F(CliTest, DumpLevelsPrintsEveryGrid) {
    Outcome o = Run({"--dump-levels"});
    ASSERT_EQ(o.exitCode, 0);
    std::vector<std::string> lines = Lines(o.out);
    const auto& levels = game::LevelRows();
    ASSERT_EQ(levels.size(), 80u);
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
    Outcome o = Run({"--headless", "--frames", "5", "--trace", "--data-dir", data.string(),
                     "--assets", ROLLPAINT_ASSET_DIR});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
    std::vector<json> saves;
    for (const std::string& line : Lines(o.out)) {
        json e = json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        EXPECT_LE(e["frame"].get<int>(), 5) << line;
        if (e["event"] == "save") saves.push_back(e);
    }
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0]["key"], "Level");
    EXPECT_EQ(saves[0]["value"], 0);

    ASSERT_TRUE(fs::is_regular_file(data / "save.db"));
    engine::Log::Clear();
    std::string error;
    auto store = engine::SqlitePrefs::Open(data, &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt("Level"), 0);
    EXPECT_TRUE(engine::Log::Errors().empty());
}

TEST_F(CliTest, ScriptWithABadLineExitsTwoNamingTheLine) {
    fs::path script = dir / "input.txt";
    std::ofstream(script) << "# warm up\nwait 0.5\n\nswipe right\nswipe sideways\nquit\n";
    Outcome o = Run({"--headless", "--script", script.string(), "--data-dir",
                     (dir / "data").string(), "--assets", ROLLPAINT_ASSET_DIR});
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(script.string() + ":5:"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("sideways"), std::string::npos) << o.err;
    EXPECT_FALSE(fs::exists(dir / "data" / "save.db"));
}

}  // namespace
