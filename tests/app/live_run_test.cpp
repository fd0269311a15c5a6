#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::GameRun;
using apptest::LiveGame;
using apptest::ReadAll;
using apptest::RunGame;
using nlohmann::json;

using LiveRunTest = apptest::GameDirTest;

TEST_F(LiveRunTest, StopSignalsEndTheRunInOrder) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::path data = dir / ("data-" + std::to_string(signal));
        // Never told to stop by itself: it plays until it is signalled.
        LiveGame live({"--headless", "--trace", "--seed", "7", "--data-dir", data.string()}, dir);
        // The save store opens once the handlers are in place. The wait guards against a hang;
        // it measures nothing.
        for (int waited = 0; !fs::exists(data / "save.db") && waited < 600; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_TRUE(fs::exists(data / "save.db"));
        live.Signal(signal);
        GameRun run = live.Wait();
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // An orderly end writes out the whole trace, down to its last line.
        EXPECT_FALSE(run.Trace().empty());
        EXPECT_TRUE(run.out.ends_with('\n'));
    }
}

// Each trace line is out as soon as it is written: a follower sees the first while the game runs
// on, and a run killed outright (no chance to flush anything) leaves only whole lines.
TEST_F(LiveRunTest, TraceLinesAreOutAsTheyHappen) {
    LiveGame live({"--headless", "--trace", "--seed", "7", "--data-dir", (dir / "data").string()},
                  dir);
    auto anyLine = [this] { return ReadAll(dir / "stdout.txt").find('\n') != std::string::npos; };
    // The wait guards against a hang; it measures nothing.
    for (int waited = 0; !anyLine() && waited < 600; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    live.Signal(SIGKILL);
    GameRun run = live.Wait();
    EXPECT_EQ(run.exitCode, 128 + SIGKILL);
    EXPECT_FALSE(run.Trace().empty());
    EXPECT_TRUE(run.out.ends_with('\n')) << run.out.substr(run.out.rfind('\n') + 1);
}

TEST_F(LiveRunTest, StartUpErrorsReachTheTrace) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& data);
    };
    const Case cases[] = {
        {"a damaged save file",
         [](const fs::path& data) {
             fs::create_directories(data);
             std::ofstream(data / "save.db") << std::string(4096, 'x');
         }},
        {"a data directory that is a file",
         [](const fs::path& data) { std::ofstream(data) << "not a directory"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path data = dir / "data";
        fs::remove_all(data);
        c.prepare(data);
        GameRun run = RunGame(
            {"--headless", "--frames", "3", "--trace", "--seed", "1", "--data-dir", data}, dir);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        std::vector<std::string> printed;
        std::istringstream err(run.err);
        const std::string prefix = "rollpaint: error: ";
        for (std::string line; std::getline(err, line);) {
            if (line.starts_with(prefix)) printed.push_back(line.substr(prefix.size()));
        }
        ASSERT_FALSE(printed.empty()) << run.err;
        std::vector<std::string> traced;
        std::vector<int> frames;
        for (const json& e : run.Trace()) {
            if (e["event"] != "log") continue;
            EXPECT_EQ(e["level"], "error");
            traced.push_back(e["text"]);
            frames.push_back(e["frame"]);
        }
        EXPECT_EQ(traced, printed);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.front(), 0) << "the store's line comes before the first frame";
    }
}

}  // namespace
