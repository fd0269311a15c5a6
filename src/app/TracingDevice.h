/*
 * Wraps a Device and can be used wherever one is expected. OpenUrl and Quit add a trace event,
 * while the other calls hand their arguments and results through unchanged and emit nothing
 * themselves.
 */
#pragma once

#include <string>
#include <string_view>

#include "engine/services/Device.h"

namespace app {

// The device, reporting opened URLs and quit requests.
class TracingDevice final : public engine::Device {
public:
    explicit TracingDevice(engine::Device& inner) : inner_(inner) {}
    int RandomRange(int minInclusive, int maxExclusive) override {
        return inner_.RandomRange(minInclusive, maxExclusive);
    }
    void SetScreenAlwaysOn(bool on) override { inner_.SetScreenAlwaysOn(on); }
    void SetTargetFrameRate(int fps) override { inner_.SetTargetFrameRate(fps); }
    std::string SystemLanguage() override { return inner_.SystemLanguage(); }
    void OpenUrl(std::string_view url) override;
    void Quit() override;
    engine::LocalDateTime LocalNow() override { return inner_.LocalNow(); }
    engine::Culture CurrentCulture() override { return inner_.CurrentCulture(); }

private:
    // Not owned: the wrapped device must outlive this one.
    engine::Device& inner_;
};

}  // namespace app
