/*
 * Plays a scripted headless run with a substitute xdg-open first on PATH, then looks at what the
 * run left behind: the url event in its trace, and the file the substitute would have written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/GameProcess.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

namespace {

// A scripted headless run that presses a link records the address in the trace and starts no
// opener, even with one on PATH.
TEST(OpenerTest, ScriptedRunsRecordAddressesWithoutOpeningThem) {
    namespace fs = std::filesystem;
    const support::ScopedTempDir temp("rollpaint-opener");
    const fs::path& dir = temp.Path();
    fs::create_directories(dir / "bin");
    fs::path opened = dir / "opened";
    // The substitute writes its arguments to the file, so the file existing at all means it was
    // started. Streaming a path puts quotes round it, which the shell script needs if the folder
    // name has spaces.
    std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\necho \"$@\" > " << opened << "\n";
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);
    std::ofstream(dir / "script.txt")
        << "wait 0.3\npress acceptButton\nwait 0.3\npress nextButton\nwait 1\n"
        << "press settingsButton\nwait 0.2\npress facebookButton\nwait 0.2\nquit\n";

    apptest::GameRun run;
    {
        const char* path = std::getenv("PATH");
        support::ScopedEnv opener("PATH",
                                  ((dir / "bin").string() + ":" + (path ? path : "")).c_str());
        run =
            apptest::RunGame({"--headless", "--trace", "--seed", "1", "--script",
                              (dir / "script.txt").string(), "--data-dir", (dir / "data").string()},
                             dir);
    }

    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Each url event overwrites this, so the last address traced decides.
    bool traced = false;
    for (const auto& e : run.Trace()) {
        if (e["event"] == "url")
            traced = e["url"] == "https://rollpaint.example.org/social/facebook";
    }
    EXPECT_TRUE(traced);
    EXPECT_FALSE(fs::exists(opened));
}

}  // namespace
