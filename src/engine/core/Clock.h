#pragma once

#include <cstdint>

namespace engine {

// Float-second delays never land exactly on nanosecond frame boundaries: a clock reading within
// a microsecond of a due time counts as having reached it (so a 0.1 s wait ends on the sixth 60 Hz
// frame, as a reader of the code expects).
inline constexpr double kDueTolerance = 1e-6;
inline bool Reached(double now, double due) { return now + kDueTolerance >= due; }

// The frame clock. Only the backend advances it, once per frame; game and engine code read time
// here and never from the OS. Time is kept in whole nanoseconds so stepped runs are exact.
class Clock {
public:
    // Game time moves at most this much in one frame, so a stalled or dragged window makes
    // nothing jump ahead; real time always moves by the whole gap.
    static constexpr std::int64_t kMaxGameStepNanos = 250'000'000;

    // Starts the next frame, unscaledNanos after the previous one.
    void Advance(std::int64_t unscaledNanos);

    // Seconds the current frame advanced game time (scaled).
    float DeltaTime() const { return deltaTime_; }
    // Seconds the current frame advanced real time.
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled game time since the clock began.
    double Time() const { return time_; }
    // Real time since the clock began; runs on while the time scale is 0.
    double RealTime() const { return static_cast<double>(realNanos_) * 1e-9; }
    // Frames begun since the clock began; 0 before the first.
    std::uint64_t Frame() const { return frame_; }

    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

private:
    std::int64_t realNanos_ = 0;
    double time_ = 0;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    float timeScale_ = 1;
    std::uint64_t frame_ = 0;
};

// Readings of the current scene's clock, for code that has no scene at hand.
struct Time {
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static double Now();
    static double RealTime();
    static std::uint64_t Frame();
};

}  // namespace engine
