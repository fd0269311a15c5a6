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

Routed LogBoth() {
    Routed routed;
    engine::Trace::SetSink(
        [&routed](std::string_view event, std::initializer_list<engine::TraceField> fields) {
            routed.traced.push_back(engine::Trace::ToJson(0, 0, event, fields));
        });
    std::FILE* console = std::tmpfile();
    app::InstallLogSink(console);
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

TEST(ConsoleLogTest, BothLevelsGoToTheConsoleAndOnlyErrorsToTheTrace) {
    Routed routed = LogBoth();
    EXPECT_EQ(routed.console, "rollpaint: audio: test driver, 48000 Hz stereo\n"
                              "rollpaint: error: the save file is damaged\n");
    EXPECT_EQ(routed.traced,
              std::vector<std::string>{R"({"frame":0,"t":0.0000,"event":"log","level":"error",)"
                                       R"("text":"the save file is damaged"})"});
}

}  // namespace
