/*
 * Keeps the level counter in step with the store and the board. At start-up the stored counter is
 * read, corrected if negative, saved and built. After a win the board is cleared and the counter
 * advanced at once, while the new board and its label follow half a second later.
 */
#include "game/level/LevelController.h"

#include <limits>
#include <string>

#include "engine/services/Log.h"
#include "engine/services/Trace.h"
#include "game/core/SaveManager.h"
#include "game/level/CreateMap.h"
#include "game/level/LevelDB.h"
#include "game/play/Instruments.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/TracedUi.h"
#include "game/ui/UIController.h"

namespace game {

std::int32_t LevelController::After(std::int32_t index) {
    // Adding one to the largest value would be signed overflow, which is undefined in C++.
    return index == std::numeric_limits<std::int32_t>::max() ? index : index + 1;
}

void LevelController::SetCurrentLevel(std::int32_t value) {
    levelIndex_ = value;
    SaveManager::Save("Level", value);
}

void LevelController::Awake() {
    std::int32_t stored = SaveManager::Load("Level", 0);
    if (stored < 0) {
        // Only a damaged store holds this; the catalogue has no grid for it.
        engine::Log::Error("LevelController: stored Level " + std::to_string(stored) +
                           " is negative; starting at level 1");
        stored = 0;
    }
    // Goes through the setter so that a corrected counter also replaces the bad one in the store,
    // unless saving is disabled.
    SetCurrentLevel(stored);
    BuildCurrentLevel();
}

void LevelController::BuildCurrentLevel() {
    CreateMap* board = CreateMap::Instance();
    const LevelGrid& grid = LevelDB::Instance()->GetLevel(levelIndex_);
    int floor = 0;
    for (const auto& row : grid) {
        // The ball's starting cell, code 2, counts as floor too; the sum is used just for the
        // trace.
        for (std::uint8_t code : row) floor += code != 1;
    }
    engine::Trace::Emit("board", {{"level", NumberOf(levelIndex_)},
                                  {"width", static_cast<int>(grid.empty() ? 0 : grid[0].size())},
                                  {"height", static_cast<int>(grid.size())},
                                  {"floor", floor}});
    board->BuildBoard(grid);
}

void LevelController::NextLevel() {
    CreateMap::Instance()->ClearBoard();
    // Must come before the delayed calls take effect, as both read the counter when they run.
    SetCurrentLevel(After(levelIndex_));
    if (auto* animator = UIController::Instance()->transitionAnimator.Get())
        animator->SetTrigger("show");
    // BuildBoard needs an empty root, and the old pieces leave it only at the end of this frame,
    // so the build cannot follow directly.
    Instruments::InvokeAfter([] { LevelController::Instance()->BuildCurrentLevel(); }, 0.5f);
    Instruments::InvokeAfter([] { LevelController::Instance()->RefreshLevelLabel(); }, 0.5f);
}

void LevelController::RefreshLevelLabel() {
    // Without a translation the label shows the bare number.
    SetLabelText(UIController::Instance()->levelLabel.Get(),
                 LocalizationBase::GetText("Level").value_or("") +
                     std::to_string(NumberOf(levelIndex_)));
}

}  // namespace game
