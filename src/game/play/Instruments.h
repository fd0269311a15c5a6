#pragma once

#include <functional>

#include "engine/core/Singleton.h"

namespace game {

// Runs a parameterless action once after a delay in real time. The delays run on this component,
// not on the caller, so they outlive the board and the ball; there is no cancelling them.
class Instruments final : public engine::Singleton<Instruments> {
public:
    // Starts a DelayRoutine on the Instruments instance (created on demand).
    static void InvokeAfter(std::function<void()> action, float seconds);

    // The routine of one delay: waits seconds of real time, then calls action once.
    static engine::Routine DelayRoutine(std::function<void()> action, float seconds);
};

}  // namespace game
