/*
 * Plays the 80 levels from start to win: the solver works out swipes from a level's text rows, and
 * those swipes then drive the real scene. The solver's grid also gives the expected number of
 * painted cells, so the test fails if the board, the ball and the solver disagree about how a roll
 * stops.
 */
#include <gmock/gmock.h>

#include <string>

#include "GameFixture.h"
#include "game/level/Cell.h"
#include "game/level/LevelGrids.h"
#include "game/level/solver/Solver.h"

namespace {

class AllLevels : public GameFixture, public ::testing::WithParamInterface<int> {};

// The solver's shortest solution, swiped through the real scene, wins the level once and paints
// every floor cell of it.
TEST_P(AllLevels, TheSolversSolutionWinsTheLevel) {
    const int index = GetParam();
    ASSERT_LT(static_cast<std::size_t>(index), game::LevelRows().size());
    game::levels::Grid grid =
        game::levels::ParseRows(game::LevelRows()[static_cast<std::size_t>(index)]);
    game::levels::Analysis analysis = game::levels::Analyze(grid);
    ASSERT_TRUE(analysis.solvable);

    prefs.SetInt("Level", index);
    Start();
    // The consent screen covers the next button, so it is accepted first if it is up; the step
    // lets it close.
    if (session->Press("acceptButton")) session->Step();
    ASSERT_TRUE(session->Press("nextButton"));
    // The limit of 120 frames makes a board that never takes input fail below instead of looping
    // forever.
    for (int i = 0; i < 120 && !Ball()->InputEnabled(); ++i) session->Step();
    ASSERT_TRUE(Ball()->InputEnabled());
    // The stored level counts from zero and the reported one from one: index 0 is level 1.
    ASSERT_EQ(EventsNamed("board").back()["level"], index + 1);

    std::string moves;
    for (game::levels::Dir dir : analysis.solution) {
        moves += game::levels::DirLetter(dir);
        Swipe(SwipeFor(dir));
    }
    SCOPED_TRACE("swiped " + moves);
    auto wins = EventsNamed("win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0]["level"], index + 1);
    EXPECT_EQ(static_cast<int>(EventsNamed("paint").size()), game::levels::CountFloor(grid));
    for (const auto& cell : game::CreateMap::Instance()->cells) EXPECT_TRUE(cell->IsPainted());
}

INSTANTIATE_TEST_SUITE_P(Shipped, AllLevels, ::testing::Range(0, 80),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "Level" + std::to_string(param.param + 1);
                         });

}  // namespace
