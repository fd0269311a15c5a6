/*
 * Turns the real gap between frames into capped, scaled game time beside uncapped real time, and
 * lets Time's static readers reach the current scene's clock.
 */
#include "engine/core/Clock.h"

#include "engine/core/Scene.h"

namespace engine {

void Clock::Advance(std::int64_t unscaledNanos) {
    if (unscaledNanos < 0) unscaledNanos = 0;
    realNanos_ += unscaledNanos;
    unscaledDeltaTime_ = static_cast<float>(static_cast<double>(unscaledNanos) * 1e-9);
    // A one-second stall at scale 0.5 adds 1.0 to real time but 0.25 * 0.5 = 0.125 to game time.
    std::int64_t gameNanos = unscaledNanos < kMaxGameStepNanos ? unscaledNanos : kMaxGameStepNanos;
    double scaled = static_cast<double>(gameNanos) * 1e-9 * timeScale_;
    deltaTime_ = static_cast<float>(scaled);
    time_ += scaled;
    ++frame_;
}

float Time::DeltaTime() { return Scene::Current().GetClock().DeltaTime(); }
float Time::UnscaledDeltaTime() { return Scene::Current().GetClock().UnscaledDeltaTime(); }
double Time::Now() { return Scene::Current().GetClock().Time(); }
double Time::RealTime() { return Scene::Current().GetClock().RealTime(); }
std::uint64_t Time::Frame() { return Scene::Current().GetClock().Frame(); }

}  // namespace engine
