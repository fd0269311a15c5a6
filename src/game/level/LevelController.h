#pragma once

#include <cstdint>

#include "engine/core/Singleton.h"

namespace game {

// Owns the level counter: restores it at start-up and builds its board; moves on to the next
// level after a win.
class LevelController final : public engine::Singleton<LevelController> {
public:
    std::int32_t CurrentLevel() const { return levelIndex_; }
    // The counter after index: one more, except at the very top, where it stays.
    static std::int32_t After(std::int32_t index);
    // The one-based number players see for index, defined for every stored counter.
    static std::int64_t NumberOf(std::int32_t index) { return std::int64_t{index} + 1; }
    // Sets the counter and saves it.
    void SetCurrentLevel(std::int32_t value);

    void Awake() override;
    // Clears the board, advances and saves the counter, and builds the next board 0.5 s later.
    void NextLevel();
    void BuildCurrentLevel();
    void RefreshLevelLabel();

private:
    std::int32_t levelIndex_ = 0;
};

}  // namespace game
