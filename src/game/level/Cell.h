#pragma once

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace game {

// A floor tile of the board: registers itself with the completion check, takes its checkerboard
// colour, is painted once, and can bounce for the celebration wave.
class Cell final : public engine::Component {
public:
    engine::Vector3 homePosition;
    engine::Vector3 raisedPosition;

    bool IsPainted() const { return isPainted_; }

    // Registers with the win controller and records the home and raised positions.
    void Awake() override;
    // first where column + row is even, second where it is odd (by the local position).
    void SetCheckerColour(engine::Color first, engine::Color second);
    // Paints the cell once and runs the completion check; a painted cell ignores it.
    void Paint(engine::Color first, engine::Color second);
    // Lifts the cell by 0.2 and lowers it again at 2 units per second; started by the board.
    engine::Routine Bounce();

private:
    bool isPainted_ = false;
};

}  // namespace game
