#pragma once

#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/Template.h"

namespace game {

class Cell;

// Knows the floor cells of the board, declares the level complete when the last is painted, and
// runs the win sequence.
class WinController final : public engine::Singleton<WinController> {
public:
    engine::Template confettiEffect;
    engine::Ref<engine::GameObject> confettiAnchor;

    std::vector<engine::Ref<Cell>>& Cells() { return cells_; }
    bool IsComplete() const { return isComplete_; }
    void SetIsComplete(bool value) { isComplete_ = value; }

    // Completes the level when every registered cell is painted.
    void CheckCompletion();
    // The win sequence: save the next level, celebrate, stop the ball, show the win panel.
    void CompleteLevel();
    void PlayConfetti();

private:
    std::vector<engine::Ref<Cell>> cells_;
    bool isComplete_ = false;
};

}  // namespace game
