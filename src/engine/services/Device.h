#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// A local wall-clock date and time, whole seconds, no time zone attached.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The two cultures whose date and time text the game writes and reads.
enum class Culture { EnUS, RuRU };

// Device and application services. One instance per run, reached through Services.
class Device {
public:
    virtual ~Device() = default;

    // A uniformly random integer in [minInclusive, maxExclusive); minInclusive when the range is
    // empty.
    virtual int RandomRange(int minInclusive, int maxExclusive) = 0;
    // Keeps the screen from dimming or locking (true) or lets it (false).
    virtual void SetScreenAlwaysOn(bool on) = 0;
    // Target frames per second for the backend; 0 or negative means uncapped.
    virtual void SetTargetFrameRate(int fps) = 0;
    // The system language as a lower-case ISO 639 code ("ru", "en", ...); "en" when unknown.
    virtual std::string SystemLanguage() = 0;
    // Asks the desktop to open url in the browser. Success only means the opener was started.
    virtual void OpenUrl(std::string_view url) = 0;
    // Asks the application to end after the current frame.
    virtual void Quit() = 0;
    // The current local date and time.
    virtual LocalDateTime LocalNow() = 0;
    // The culture used for date and time text.
    virtual Culture CurrentCulture() = 0;
};

}  // namespace engine
