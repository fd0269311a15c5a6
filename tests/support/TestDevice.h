#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/services/Device.h"

namespace engine {

// The device double for tests: every answer is set by the test and every request is recorded.
class TestDevice final : public Device {
public:
    // Returned by RandomRange in order, as given (the range is not checked); once they run out it
    // returns minInclusive.
    std::deque<int> randomValues;
    // Every RandomRange call as (minInclusive, maxExclusive).
    std::vector<std::pair<int, int>> randomCalls;
    std::string language = "en";
    Culture culture = Culture::EnUS;
    LocalDateTime now;

    std::vector<std::string> openedUrls;
    int quitCount = 0;
    bool screenAlwaysOn = false;
    int targetFrameRate = 0;

    void SetNow(const LocalDateTime& value) { now = value; }
    // Moves local time by seconds (either sign), carrying into minutes, days and so on.
    void Advance(std::int64_t seconds);

    int RandomRange(int minInclusive, int maxExclusive) override;
    void SetScreenAlwaysOn(bool on) override { screenAlwaysOn = on; }
    void SetTargetFrameRate(int fps) override { targetFrameRate = fps; }
    std::string SystemLanguage() override { return language; }
    void OpenUrl(std::string_view url) override { openedUrls.emplace_back(url); }
    void Quit() override { ++quitCount; }
    LocalDateTime LocalNow() override { return now; }
    Culture CurrentCulture() override { return culture; }
};

}  // namespace engine
