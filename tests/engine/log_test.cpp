/*
 * Checks the two ways out of the log, the bounded list of recent errors and the sink that gets
 * each line, and that the list can be copied while other threads write. The log is shared by the
 * whole program, so the fixture clears it around each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/services/Log.h"

namespace {

using engine::Log;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    void TearDown() override {
        // The first test's sink refers to a local variable of that test, so it must be gone before
        // anything logs again.
        Log::SetSink({});
        Log::Clear();
    }
};

TEST_F(LogTest, KeepsOnlyTheLatestErrorsButHandsEveryLineToTheSink) {
    int sunk = 0;
    Log::SetSink([&sunk](std::string_view, std::string_view) { ++sunk; });
    const int total = static_cast<int>(Log::kKeptErrors) + 40;
    for (int i = 0; i < total; ++i) Log::Error("line " + std::to_string(i));
    Log::Info("not kept");

    std::vector<std::string> kept = Log::Errors();
    ASSERT_EQ(kept.size(), Log::kKeptErrors);
    EXPECT_EQ(kept.front(), "line 40");
    EXPECT_EQ(kept.back(), "line " + std::to_string(total - 1));
    // The extra call is the info line.
    EXPECT_EQ(sunk, total + 1);
}

TEST_F(LogTest, ReadersGetWholeCopiesWhileOtherThreadsLog) {
    constexpr int kWriters = 4;
    constexpr int kLinesEach = 400;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([w] {
            for (int i = 0; i < kLinesEach; ++i)
                Log::Error("writer " + std::to_string(w) + " line " + std::to_string(i));
        });
    }
    for (int reads = 0; reads < 200; ++reads) {
        std::vector<std::string> copy = Log::Errors();
        ASSERT_LE(copy.size(), Log::kKeptErrors);
        for (const std::string& line : copy) ASSERT_THAT(line, ::testing::StartsWith("writer "));
    }
    for (std::thread& t : writers) t.join();
    // This needs the 4 * 400 = 1600 lines to be at least kKeptErrors.
    EXPECT_EQ(Log::Errors().size(), Log::kKeptErrors);
}

}  // namespace
