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
    if (!std::isfinite(dx) || !std::isfinite(dy)) {
        engine::Log::Error("SwipeInput: ignored a drag event with a non-finite delta");
        return;
    }
    float dominant = std::fabs(dx) > std::fabs(dy) ? dx : dy;
    if (std::fabs(dominant) < 10) return;
    engine::Vector2 direction;
    if (std::fabs(dx) > std::fabs(dy)) {
        direction = dx > 0 ? engine::Vector2{1, 0} : engine::Vector2{-1, 0};
    } else {
        direction = dy > 0 ? engine::Vector2{0, 1} : engine::Vector2{0, -1};
    }
    RollBall(direction);
}

void KeyboardInput::Update() {
    using engine::Input;
    using engine::Key;
    if (Input::GetKeyDown(Key::Right)) RollBall({1, 0});
    if (Input::GetKeyDown(Key::Left)) RollBall({-1, 0});
    if (Input::GetKeyDown(Key::Up)) RollBall({0, 1});
    if (Input::GetKeyDown(Key::Down)) RollBall({0, -1});
}

}  // namespace game
