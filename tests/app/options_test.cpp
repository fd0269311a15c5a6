/*
 * Feeds argument lists to the command line parser in process, without starting the game, and
 * compares the result with tables of cases. A refused list must give no options, exit code 2 and a
 * message meant for stderr. An accepted one must give options holding the values asked for, with
 * unset ones still recognisable as unset.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace {

app::ParseResult Parse(std::vector<const char*> args) {
    // The parser expects the program name in the first place, as main receives it. No null pointer
    // follows the last argument here, so the parser has to go by the count.
    args.insert(args.begin(), "rollpaint");
    return app::ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// Refusals that would otherwise run with a surprising meaning (an empty folder is the current
// one, a huge frame count wraps) exit 2 with a message naming the option and the rule.
TEST(Options, RefusesValuesThatWouldMeanSomethingElse) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // 2147483648 is one past the largest 32-bit int, and the twenty nines do not fit in 64 bits
    // either. The screenshot pair is given in both orders because the conflict must be found
    // whichever option comes first.
    const Case cases[] = {
        {{"--frames", "2147483648"}, "--frames: must be a whole number from 1 to 2147483647"},
        {{"--frames", "99999999999999999999"}, "--frames: must be a whole number from 1 to"},
        {{"--frames", "0"}, "--frames: must be a whole number from 1 to 2147483647"},
        {{"--frames", "1e3"}, "--frames: must be a whole number"},
        {{"--autoplay", "0"}, "--autoplay: must be a whole number from 1 to 2147483647"},
        {{"--seed", "4294967296"}, "--seed: must be a whole number from 0 to 4294967295"},
        {{"--data-dir", ""}, "--data-dir: must not be empty"},
        {{"--assets", ""}, "--assets: must not be empty"},
        {{"--screenshot", "shot.png", "--headless"}, "--screenshot: needs the window"},
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot: needs the window"},
    };
    for (const Case& c : cases) {
        // Reads two arguments, so a case added to this table needs at least two.
        SCOPED_TRACE(std::string(c.args[0]) + " " + c.args[1]);
        app::ParseResult r = Parse(c.args);
        EXPECT_FALSE(r.options);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.toStderr);
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(Options, AcceptsTheBoundsThemselves) {
    app::ParseResult r = Parse({"--frames", "2147483647", "--seed", "4294967295", "--headless"});
    ASSERT_TRUE(r.options) << r.output;
    EXPECT_EQ(r.options->frames, 2147483647);
    EXPECT_EQ(r.options->seed, 4294967295u);
}

// The window options say only what the command line asked; what it leaves out comes from the
// last run's window.
TEST(Options, WindowOptionsAreSetOnlyWhenAsked) {
    struct Case {
        std::vector<const char*> args;
        std::optional<bool> fullscreen;
        int width, height;
    };
    // With both window flags the later one wins, so fullscreen then windowed gives false. A width
    // and height of 0 stand for no size asked.
    const Case cases[] = {
        {{}, std::nullopt, 0, 0},
        {{"--fullscreen"}, true, 0, 0},
        {{"--windowed"}, false, 0, 0},
        {{"--fullscreen", "--windowed"}, false, 0, 0},
        {{"--size", "360x640"}, std::nullopt, 360, 640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "nothing" : c.args[0]);
        app::ParseResult r = Parse(c.args);
        ASSERT_TRUE(r.options) << r.output;
        EXPECT_EQ(r.options->fullscreen, c.fullscreen);
        EXPECT_EQ(r.options->width, c.width);
        EXPECT_EQ(r.options->height, c.height);
    }
}

}  // namespace
