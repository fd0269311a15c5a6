#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace game {

// Turns drag events over the play area into the ball's four directions. Each event is judged on
// its own: its dominant component must move at least 10 pixels.
class SwipeInput final : public engine::Component, public engine::DragHandler {
public:
    void OnDrag(const engine::PointerEvent& event) override;
};

// Hands a direction to the ball, if a ball exists; never brings one into being.
void RollBall(engine::Vector2 direction);

}  // namespace game
