/*
 * Hands an action to a coroutine on the singleton, which sleeps in real time and then calls it
 * unless it is empty.
 */
#include "game/play/Instruments.h"

namespace game {

void Instruments::InvokeAfter(std::function<void()> action, float seconds) {
    Instance()->StartRoutine(DelayRoutine(std::move(action), seconds));
}

engine::Routine Instruments::DelayRoutine(std::function<void()> action, float seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    if (action) action();
}

}  // namespace game
