/*
 * Tests the script language in two halves: text to commands, and commands to timed actions. The
 * parser tests turn each parsed command back into a short string, so a whole script can be
 * compared as a list and a failure reads plainly. The player tests feed frame times by hand to a
 * player whose callbacks append to a list, so nothing depends on a real clock.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/Script.h"
#include "engine/loop/Input.h"

namespace {

using app::ScriptCommand;

// The %g format drops trailing zeros, so 40.0 prints as "40" and 1.5 as "1.5", matching how the
// tables are written.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// One command as "verb arguments @line".
std::string Describe(const ScriptCommand& c) {
    std::string d;
    switch (c.kind) {
    case ScriptCommand::Kind::Wait: d = "wait " + Number(c.seconds); break;
    case ScriptCommand::Kind::Drag:
        d = "drag " + Number(c.delta.x) + " " + Number(c.delta.y);
        break;
    case ScriptCommand::Kind::Key: {
        const char* names[] = {"Right", "Left", "Up", "Down"};
        d = "key ";
        // A key outside the four is shown as its number instead of reading past the table. The
        // temporary string behind c_str() lives until the append is done.
        d += c.key >= 0 && c.key < 4 ? names[c.key] : std::to_string(c.key).c_str();
        break;
    }
    case ScriptCommand::Kind::Press: d = "press " + c.button; break;
    case ScriptCommand::Kind::Pad: d = "pad " + c.button; break;
    case ScriptCommand::Kind::AdClose: d = "adclose"; break;
    case ScriptCommand::Kind::Quit: d = "quit"; break;
    }
    return d + " @" + std::to_string(c.line);
}

TEST(ScriptParseTest, GoodScripts) {
    // Describe indexes its name table by key value, so the table's order must follow the enum;
    // this pins both ends of it.
    static_assert(static_cast<int>(engine::Key::Right) == 0 &&
                  static_cast<int>(engine::Key::Down) == 3);
    struct Case {
        const char* text;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"", {}},
        {"\n   \n\t\n# only a comment\n", {}},
        {"wait 1.5\nwait 0\nwait 2 # trailing comment", {"wait 1.5 @1", "wait 0 @2", "wait 2 @3"}},
        {"drag 10 -20\n  drag\t0.5   3  ", {"drag 10 -20 @1", "drag 0.5 3 @2"}},
        {"swipe right\nswipe left\nswipe up\nswipe down",
         {"drag 40 0 @1", "drag -40 0 @2", "drag 0 40 @3", "drag 0 -40 @4"}},
        {"key Right\nkey Left\nkey Up\nkey Down",
         {"key Right @1", "key Left @2", "key Up @3", "key Down @4"}},
        {"press skipButton\npress Close\npress acceptButton",
         {"press skipButton @1", "press Close @2", "press acceptButton @3"}},
        {"pad a\npad start\npad dpleft\npad b",
         {"pad a @1", "pad start @2", "pad dpleft @3", "pad b @4"}},
        {"# start\n\nadclose\n\nquit\n", {"adclose @3", "quit @5"}},
        {"wait 1\r\nquit\r\n", {"wait 1 @1", "quit @2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto parsed = app::ParseScript(c.text, &error);
        ASSERT_TRUE(parsed) << error;
        std::vector<std::string> described;
        for (const ScriptCommand& command : *parsed) described.push_back(Describe(command));
        EXPECT_EQ(described, c.commands);
    }
}

// The first bad line stops the parse, reported as "LINE: problem".
TEST(ScriptParseTest, BadLinesAreReportedByNumber) {
    struct Case {
        const char* text;
        const char* error;  // the start of the message
    };
    // Numbers must be finite and within range: 1e308 is a valid double yet is refused, as is
    // -100001. Words are case sensitive, with "Right" for key but "right" for swipe. A comment is
    // cut before the line is judged, which leaves the space in 'jump 3 '.
    const Case cases[] = {
        {"wait", "1: 'wait' needs"},
        {"wait -1", "1: 'wait' needs"},
        {"wait 1 2", "1: 'wait' needs"},
        {"wait 1s", "1: 'wait' needs"},
        {"wait nan", "1: 'wait' needs"},
        {"wait inf", "1: 'wait' needs"},
        {"wait 1\ndrag 5", "2: 'drag' needs"},
        {"drag a b", "1: 'drag' needs"},
        {"drag 1e308 0", "1: 'drag' needs"},
        {"drag 0 -100001", "1: 'drag' needs"},
        {"\n\nswipe sideways", "3: 'swipe' needs one of right, left, up, down, not 'sideways'"},
        {"swipe", "1: 'swipe' needs"},
        {"key right", "1: 'key' needs one of Right, Left, Up, Down, not 'right'"},
        {"press", "1: 'press' needs a button name"},
        {"press playButton", "1: 'press' needs a button name"},
        {"pad", "1: 'pad' needs one of a, b, back, start, dpup, dpdown, dpleft, dpright"},
        {"pad x", "1: 'pad' needs one of"},
        {"pad A", "1: 'pad' needs one of"},
        {"pad a b", "1: 'pad' needs one of"},
        {"adclose now", "1: unknown command 'adclose now'"},
        {"quit please", "1: unknown command"},
        {"# fine\njump 3 # high", "2: unknown command 'jump 3 '"},
        {"Wait 1", "1: unknown command"},
        {"wait 1\nswipe left\nfly\nalso bad", "3: unknown command 'fly'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(app::ParseScript(c.text, &error));
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
    // The error pointer may be null, also when the script is bad.
    EXPECT_FALSE(app::ParseScript("fly", nullptr));
}

// Commands run in order as frames come, each wait holding the rest back until that much real
// time has passed.
TEST(ScriptPlayerTest, WaitsHoldLaterCommandsAndQuitEndsTheScript) {
    auto commands = app::ParseScript("swipe right\nwait 1\npress nextButton\npad a\nwait 0.5\n"
                                     "quit\npress Close\n",
                                     nullptr);
    ASSERT_TRUE(commands);
    std::vector<std::string> done;
    // The callbacks are matched by position: drag, key, press, pad, adclose, quit. The last four
    // of the script's actions that matter here also carry or imply order, since all write to one
    // list.
    app::ScriptPlayer player(
        *commands, {[&done](engine::Vector2 d) { done.push_back("drag " + Number(d.x)); },
                    [&done](int key) { done.push_back("key " + std::to_string(key)); },
                    [&done](const std::string& b, int line) {
                        done.push_back("press " + b + " @" + std::to_string(line));
                    },
                    [&done](const std::string& b, int line) {
                        done.push_back("pad " + b + " @" + std::to_string(line));
                    },
                    [&done] { done.push_back("adclose"); }, [&done] { done.push_back("quit"); }});

    struct Frame {
        double time;
        std::vector<std::string> done;
    };
    // Each list holds everything done since the start, not just in that frame. The first wait runs
    // from 0 to 1; the second starts at about 1 and ends near 1.5, so 1.4 is still too early and
    // 1.6 reaches quit. "press Close" must never show up.
    const Frame frames[] = {
        {0.0, {"drag 40"}},
        {0.5, {"drag 40"}},
        // A stepped clock lands a hair short of the wait's end; that counts as reached.
        {1.0 - 1e-7, {"drag 40", "press nextButton @3", "pad a @4"}},
        {1.4, {"drag 40", "press nextButton @3", "pad a @4"}},
        // Quit returns at once: the game ends with this frame, before the line after it.
        {1.6, {"drag 40", "press nextButton @3", "pad a @4", "quit"}},
    };
    // One player serves all the frames, so the times have to rise from row to row.
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.time);
        player.Frame(f.time);
        EXPECT_EQ(done, f.done);
    }
}

TEST(ScriptPlayerTest, FinishedOnceTheLastWaitIsOver) {
    auto commands = app::ParseScript("wait 2", nullptr);
    ASSERT_TRUE(commands);
    // Empty callbacks will do because this script holds nothing but a wait.
    app::ScriptPlayer player(*commands, {});
    // The first frame starts the wait, which therefore ends at 2.0.
    player.Frame(0);
    EXPECT_FALSE(player.Finished());
    player.Frame(1.9);
    EXPECT_FALSE(player.Finished());
    player.Frame(2.0);
    EXPECT_TRUE(player.Finished());
}

}  // namespace
