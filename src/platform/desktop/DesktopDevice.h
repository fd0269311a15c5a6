#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "engine/services/Device.h"

namespace engine {

// The device for real runs on a desktop. Screen and frame-rate requests are only recorded, for the
// window backend to read and honour.
class DesktopDevice final : public Device {
public:
    using UrlOpener = std::function<void(std::string_view url)>;

    // seed fixes the random sequence, identical across standard libraries. language is the system
    // language code (see LanguageFromEnvironment). realTimeSeconds, for stepped runs that must
    // replay alike, is the engine's real-time clock, expected to read 0 at the start of the run;
    // local time is then the OS clock read here plus that clock. Without it (windowed runs) local
    // time is the OS clock read whenever it is asked for, so suspends and slow frames do not put
    // it behind. openUrl defaults to OpenUrlInBrowser; it is only given addresses that pass
    // IsWebUrl, others are refused with one error line.
    DesktopDevice(std::uint32_t seed, std::string language, std::function<double()> realTimeSeconds,
                  UrlOpener openUrl = {});

    int RandomRange(int minInclusive, int maxExclusive) override;
    void SetScreenAlwaysOn(bool on) override;
    void SetTargetFrameRate(int fps) override;
    std::string SystemLanguage() override;
    void OpenUrl(std::string_view url) override;
    void Quit() override;
    LocalDateTime LocalNow() override;
    Culture CurrentCulture() override;

    bool ScreenAlwaysOn() const { return screenAlwaysOn_; }
    // 0 until set; 0 or negative means uncapped.
    int TargetFrameRate() const { return targetFrameRate_; }
    bool QuitRequested() const { return quitRequested_; }

private:
    std::mt19937 random_;
    std::string language_;
    std::function<double()> realTimeSeconds_;
    UrlOpener openUrl_;
    LocalDateTime startLocal_;
    bool screenAlwaysOn_ = false;
    int targetFrameRate_ = 0;
    bool quitRequested_ = false;
};

}  // namespace engine
