#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/ConsoleLog.h"
#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace {

// What the console and the trace received while one line of each level was logged.
struct Routed {
    std::string console;
    std::vector<std::string> traced;
};

Routed LogBoth(bool verbose) {
    Routed routed;
    engine::Trace::SetSink(
        [&routed](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            routed.traced.push_back(engine::Trace::ToJson(0, 0, event, fields));
        });
    std::FILE* console = std::tmpfile();
    app::InstallLogSink(console, verbose);
    engine::Log::Info("audio: test driver, 48000 Hz stereo");
    engine::Log::Error("the save file is damaged");
    engine::Log::SetSink({});
    engine::Trace::SetSink({});
    engine::Log::Clear();
    std::rewind(console);
    for (int c; (c = std::fgetc(console)) != EOF;) routed.console += static_cast<char>(c);
    std::fclose(console);
    return routed;
}

// Errors always reach the console and the trace; the informational line only the console, and
// only when asked for.
TEST(ConsoleLogTest, ErrorsAlwaysGoOutInformationOnlyWhenVerbose) {
    const std::string error = "rollpaint: error: the save file is damaged\n";
    const std::vector<std::string> traced{
        R"({"frame":0,"t":0.0000,"event":"log","level":"error","text":"the save file is damaged"})"};
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        Routed routed = LogBoth(verbose);
        EXPECT_EQ(routed.console,
                  (verbose ? "rollpaint: audio: test driver, 48000 Hz stereo\n" : "") + error);
        EXPECT_EQ(routed.traced, traced);
    }
}

}  // namespace
