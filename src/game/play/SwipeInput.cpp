/*
 * Filters drag events by size and passes the surviving direction to the ball.
 */
#include "game/play/SwipeInput.h"

#include <cmath>

#include "engine/loop/Input.h"
#include "engine/services/Log.h"
#include "game/play/PlayerMove.h"

namespace game {

void RollBall(engine::Vector2 direction) {
    if (PlayerMove* ball = PlayerMove::Existing()) ball->Roll(direction);
}

void SwipeInput::OnDrag(const engine::PointerEvent& event) {
    float dx = event.delta.x;
    float dy = event.delta.y;
    // Must precede the size test: a NaN compares false with 10 and would pass as a long drag.
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        engine::Log::Error("SwipeInput: ignored a drag event with a non-finite delta");
        return;
    }
    // The larger component counts, not the length: (8, 8) is about 11.3 long but is dropped.
    float dominant = std::fabs(dx) > std::fabs(dy) ? dx : dy;
    if (std::fabs(dominant) < 10) return;
    if (auto way = engine::DirectionOf(engine::DirectionKeyAlong(event.delta))) RollBall(*way);
}

}  // namespace game
