#pragma once

#include <vector>

#include "engine/loop/Backend.h"
#include "engine/ui/StandInText.h"

namespace backends {

// No window, no sound device: a clock stepped by a fixed amount per frame (1/60 s unless told
// otherwise) and input that the caller injects. Render and Present only count frames, unless
// asked to keep frames: then the engine builds each one (text measured by the font-free
// stand-in) and the last is kept for inspection, so tests can see what a window would show.
// Used by tests, scripted runs and benchmarks, so every run is deterministic.
class HeadlessBackend final : public engine::Backend {
public:
    static constexpr std::int64_t kDefaultStepNanos = 16'666'667;  // 1/60 s, rounded up

    explicit HeadlessBackend(std::int64_t stepNanos = kDefaultStepNanos,
                             engine::Vector2 screen = {540, 960})
        : stepNanos_(stepNanos), screen_(screen) {}

    void SetStep(std::int64_t stepNanos) { stepNanos_ = stepNanos; }
    void SetScreenSize(engine::Vector2 screen) { screen_ = screen; }
    // Frames are built and the last kept from the next frame on.
    void KeepFrames(bool keep) { keepFrames_ = keep; }
    // The last frame rendered while frames are kept.
    const engine::Frame& LastFrame() const { return lastFrame_; }

    std::int64_t NextFrame() override { return stepNanos_; }
    void PollInput(std::vector<engine::InputEvent>&) override {}
    engine::Vector2 ScreenSize() const override { return screen_; }
    bool DrawsFrames() const override { return keepFrames_; }
    engine::TextMeasurer& Text() override { return text_; }
    void Render(const engine::Frame& frame) override;
    void Present(const engine::Frame&) override {}
    long long RenderedFrames() const { return renderedFrames_; }

private:
    std::int64_t stepNanos_;
    engine::Vector2 screen_;
    bool keepFrames_ = false;
    engine::StandInText text_;
    engine::Frame lastFrame_;
    long long renderedFrames_ = 0;
};

}  // namespace backends
