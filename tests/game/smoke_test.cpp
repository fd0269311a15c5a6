#include "GameFixture.h"

#include "game/level/LevelController.h"
#include "game/play/WinController.h"

namespace {

using SmokeTest = GameFixture;

// Level 1 played through the real scene from a fresh install: the four slides of its loop
// paint all ten cells and win once.
TEST_F(SmokeTest, FirstLevelPlaysToAWin) {
    Start();
    StartPlaying();
    SolveFirstLevel();
    EXPECT_EQ(EventsNamed("win").size(), 1u);
    EXPECT_EQ(EventsNamed("paint").size(), 10u);
    EXPECT_TRUE(game::WinController::Instance()->IsComplete());
    EXPECT_EQ(prefs.GetInt("Level"), 1);
}

}  // namespace
