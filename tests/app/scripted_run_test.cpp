/*
 * Plays the game from its first launch through eight levels in a child process, then launches it
 * twice more on the same save folder. The input is a script built here from the solver's own
 * moves, and the checks read the JSON trace, stderr and the analytics file. Named and IndexOf pick
 * events out of the trace, with Level and Ad supplying the conditions. The launches depend on
 * their order: the later two only resume at level 9 because the first one saved its progress.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameProcess.h"
#include "app/Script.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/level/LevelGrids.h"
#include "game/level/solver/Moves.h"
#include "game/level/solver/Solver.h"

namespace {

namespace fs = std::filesystem;
using apptest::GameRun;
using apptest::ReadAll;
using apptest::RunGame;
using nlohmann::json;

constexpr int kLevels = 8;
// FirstLaunchScript presses skip on this level instead of solving it, and the test expects exactly
// one rewarded video because of it.
constexpr int kSkippedLevel = 3;  // one-based

// A first launch: consent, the settings toggles, then levels 1..8 played with the solver's
// swipes except one skipped with a rewarded video, closing any interstitial after a win.
std::string FirstLaunchScript() {
    // Sound is pressed twice and music and push once each, which gives the four saves the test
    // expects in that order.
    std::ostringstream s;
    s << "wait 0.3\npress acceptButton\nwait 0.3\npress nextButton\nwait 1\n"
      << "press settingsButton\nwait 0.2\n"
      << "press soundButton\nwait 0.1\npress soundButton\nwait 0.1\n"
      << "press musicButton\nwait 0.1\npress pushButton\nwait 0.1\n"
      << "press closeSettingsButton\nwait 0.3\n";
    for (int level = 1; level <= kLevels; ++level) {
        s << "# level " << level << "\n";
        if (level == kSkippedLevel) {
            // Six seconds leave room for the video, whose reward comes 5 s after it is shown.
            s << "press skipButton\nwait 6\n";
        } else {
            // Levels count from 1 here but the table of rows from 0, hence the minus one. Each
            // solver direction goes through its key to the word the script parser knows, so the
            // script follows the solver if a level's rows change.
            const std::vector<game::levels::Dir> moves =
                game::levels::Solve(game::levels::ParseRows(game::LevelRows()[level - 1]));
            // An EXPECT, because the fatal ASSERT macros return without a value and do not compile
            // in a function that returns a string.
            EXPECT_FALSE(moves.empty()) << level;
            for (game::levels::Dir d : moves)
                s << "swipe " << app::SwipeWord(game::levels::KeyFor(d)) << "\nwait 1.2\n";
        }
        // Sent after each level, whether or not an interstitial came up, so the script need not
        // know which win brings one.
        s << "wait 2.5\nadclose\nwait 0.3\npress nextButton\nwait 1\n";
    }
    s << "quit\n";
    return s.str();
}

std::vector<json> Named(const std::vector<json>& trace, const std::string& name,
                        const std::function<bool(const json&)>& match = {}) {
    std::vector<json> found;
    for (const json& e : trace) {
        // The name is tested first, so a condition sees only events of its own kind and can rely
        // on their fields. Without a condition, all events of that name are returned, in trace
        // order.
        if (e["event"] == name && (!match || match(e))) found.push_back(e);
    }
    return found;
}

// Where in the trace the first event matching comes; the trace's size when none does.
std::size_t IndexOf(const std::vector<json>& trace, const std::string& name,
                    const std::function<bool(const json&)>& match) {
    for (std::size_t i = 0; i < trace.size(); ++i) {
        if (trace[i]["event"] == name && match(trace[i])) return i;
    }
    return trace.size();
}

std::function<bool(const json&)> Level(int n) {
    return [n](const json& e) { return e["level"] == n; };
}

// The lambda keeps the two pointers, not copies of the text, so pass string literals or strings
// that outlive it.
std::function<bool(const json&)> Ad(const char* format, const char* action) {
    return
        [format, action](const json& e) { return e["format"] == format && e["action"] == action; };
}

using ScriptedRunTest = apptest::GameDirTest;

TEST_F(ScriptedRunTest, EightLevelsThenResumeAndRussian) {
    fs::path script = dir / "first.txt";
    std::ofstream(script) << FirstLaunchScript();
    std::string data = (dir / "data").string();

    GameRun first = RunGame(
        {"--headless", "--script", script.string(), "--trace", "--seed", "1", "--data-dir", data},
        dir);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, "");
    const std::vector<json> t = first.Trace();
    // The message after << is evaluated only on failure, when there is a first entry to print.
    EXPECT_TRUE(Named(t, "log").empty()) << Named(t, "log")[0].dump();

    // Consent, once.
    EXPECT_EQ(
        Named(t, "panel",
              [](const json& e) { return e["name"] == "ConsentPanel" && e["active"] == true; })
            .size(),
        1u);
    EXPECT_EQ(
        Named(t, "save", [](const json& e) { return e["key"] == "PrivacyPolicyOnStart"; }).size(),
        1u);

    // The settings toggles, in the order pressed.
    std::vector<std::string> toggles;
    // Other saves, such as level progress, share this event, so only the three toggle keys are
    // kept. The first press of each saves 0, and the second press of sound brings back 1.
    for (const json& e : Named(t, "save")) {
        std::string key = e["key"];
        if (key == "Sound" || key == "Music" || key == "Push") {
            toggles.push_back(key + "=" + std::to_string(e["value"].get<int>()));
        }
    }
    EXPECT_EQ(toggles, (std::vector<std::string>{"Sound=0", "Sound=1", "Music=0", "Push=0"}));

    // Every level won once, in order, and the ninth board built.
    std::vector<int> won;
    for (const json& e : Named(t, "win")) won.push_back(e["level"].get<int>());
    EXPECT_EQ(won, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_FALSE(Named(t, "board").empty());
    // The script presses next after the eighth win too, so the last board built is level 9.
    EXPECT_EQ(Named(t, "board").back()["level"], kLevels + 1);

    // The skipped level was won by the video's reward, its 5 s after the skip.
    std::vector<json> videoShown = Named(t, "ad", Ad("rewarded", "show"));
    std::vector<json> rewards = Named(t, "ad", Ad("rewarded", "rewarded"));
    ASSERT_EQ(videoShown.size(), 1u);
    ASSERT_EQ(rewards.size(), 1u);
    double skipWin = Named(t, "win", Level(kSkippedLevel))[0]["t"].get<double>();
    // Trace times are in seconds. The reward must come 5 s after the video appears, give or take
    // 0.1, and the win within 0.05 of the reward.
    EXPECT_NEAR(rewards[0]["t"].get<double>() - videoShown[0]["t"].get<double>(), 5.0, 0.1);
    EXPECT_NEAR(skipWin, rewards[0]["t"].get<double>(), 0.05);
    EXPECT_GT(IndexOf(t, "ad", Ad("rewarded", "show")), IndexOf(t, "board", Level(kSkippedLevel)));

    // One interstitial, after the win of level 7 (index 6), the first one past the grace levels.
    ASSERT_EQ(Named(t, "ad", Ad("interstitial", "show")).size(), 1u);
    // Positions in the trace stand for order in time: the ad must fall between the win of level 7
    // and the board of level 8.
    std::size_t shown = IndexOf(t, "ad", Ad("interstitial", "show"));
    EXPECT_GT(shown, IndexOf(t, "win", Level(7)));
    EXPECT_LT(shown, IndexOf(t, "board", Level(8)));
    EXPECT_GT(IndexOf(t, "ad", Ad("interstitial", "closed")), shown);

    // Analytics kept on disk: a start and a completion per level played.
    std::vector<std::string> progress;
    // The file holds one JSON object per line, each reduced to status and name, such as "1 Level3"
    // for a start and "2 Level3" for a completion.
    std::istringstream jsonl(ReadAll(fs::path(data) / "analytics.jsonl"));
    for (std::string line; std::getline(jsonl, line);) {
        json e = json::parse(line);
        progress.push_back(std::to_string(e["status"].get<int>()) + " " +
                           e["name"].get<std::string>());
    }
    std::vector<std::string> expected;
    for (int level = 1; level <= kLevels; ++level) {
        expected.push_back("1 Level" + std::to_string(level));
        expected.push_back("2 Level" + std::to_string(level));
    }
    // Level 9 was started but not finished when the script quit, so it has a start alone: 17
    // entries in all.
    expected.push_back("1 Level" + std::to_string(kLevels + 1));
    EXPECT_EQ(progress, expected);

    // A second launch on the same data resumes at level 9 without the consent screen.
    GameRun resumed = RunGame({"--headless", "--frames", "30", "--trace", "--data-dir", data}, dir);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    ASSERT_FALSE(Named(resumed.Trace(), "board").empty());
    EXPECT_EQ(Named(resumed.Trace(), "board")[0]["level"], kLevels + 1);
    EXPECT_TRUE(Named(resumed.Trace(), "panel", [](const json& e) {
                    return e["name"] == "ConsentPanel" && e["active"] == true;
                }).empty());
    std::vector<json> label =
        Named(resumed.Trace(), "label", [](const json& e) { return e["name"] == "LevelLabel"; });
    ASSERT_FALSE(label.empty());
    EXPECT_EQ(label[0]["text"], "Level 9");

    // And in Russian when asked.
    GameRun russian = RunGame(
        {"--headless", "--frames", "30", "--trace", "--data-dir", data, "--lang", "ru"}, dir);
    ASSERT_EQ(russian.exitCode, 0) << russian.err;
    label =
        Named(russian.Trace(), "label", [](const json& e) { return e["name"] == "LevelLabel"; });
    ASSERT_FALSE(label.empty());
    EXPECT_EQ(label[0]["text"], "Уровень 9");
}

}  // namespace
