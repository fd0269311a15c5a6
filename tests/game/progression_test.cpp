/*
 * Follows the stored "Level" counter through start-up, a win, the move to the next level and a
 * restart. The counter is zero-based, while the label, the "board" and "win" events and the
 * analytics names show the counter plus one. Tests that need another level set prefs before Start,
 * which takes the counter from there. Prefs outlive a session, so a second Start within a test
 * acts as a restart of the game.
 */
#include "GameFixture.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "game/level/CreateMap.h"
#include "game/level/LevelController.h"
#include "game/play/WinController.h"
#include "game/ui/UIController.h"

namespace {

using game::LevelController;

class ProgressionTest : public GameFixture {
protected:
    static std::string LevelLabel() { return game::UIController::Instance()->levelLabel->text; }
    // The pieces of the board are children of the CreateMap object, so 0 means that no board
    // stands.
    static std::size_t BoardPieces() {
        return game::CreateMap::Instance()->GetTransform().ChildCount();
    }

    // The "board" events as (level, width, height, floor).
    std::vector<std::array<int, 4>> Boards() const {
        std::vector<std::array<int, 4>> boards;
        for (const auto& e : EventsNamed("board")) {
            boards.push_back({e["level"].get<int>(), e["width"].get<int>(), e["height"].get<int>(),
                              e["floor"].get<int>()});
        }
        return boards;
    }
};

using Board = std::array<int, 4>;
const Board kLevel1Board{1, 5, 6, 10};

TEST_F(ProgressionTest, AFreshInstallStartsAtLevelOneAndSavesIt) {
    Start();
    EXPECT_EQ(LevelController::Instance()->CurrentLevel(), 0);
    EXPECT_EQ(prefs.GetInt("Level"), 0);
    EXPECT_EQ(Boards(), std::vector<Board>{kLevel1Board});
    EXPECT_EQ(game::CreateMap::Instance()->cells.size(), 10u);
    EXPECT_EQ(LevelLabel(), "Level 1");
    EXPECT_TRUE(engine::Log::Errors().empty());
}

TEST_F(ProgressionTest, TheStoredCounterPicksTheBoardAndTheLabel) {
    struct Case {
        std::int32_t stored;
        Board board;
        const char* label;
        std::int32_t counter;
        std::size_t errors;
    };
    const Case cases[] = {
        {5, {6, 9, 10, 21}, "Level 6", 5, 0},
        {80, {81, 5, 6, 10}, "Level 81", 80, 0},  // past the last level: level 1's grid again
        {-3, kLevel1Board, "Level 1", 0, 1},      // a damaged store
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs.SetInt("Level", c.stored);
        events.clear();
        engine::Log::Clear();
        Start();
        EXPECT_EQ(LevelController::Instance()->CurrentLevel(), c.counter);
        // The repaired value must also be saved: a stored -3 reads back as 0, while 80 stays 80
        // though the grid starts over.
        EXPECT_EQ(prefs.GetInt("Level"), c.counter);
        EXPECT_EQ(Boards(), std::vector<Board>{c.board});
        EXPECT_EQ(LevelLabel(), c.label);
        EXPECT_EQ(engine::Log::Errors().size(), c.errors);
    }
}

// The counter is a stored int32: winning and moving on stay defined up to its very top, where the
// counter stops and every number shown, traced or reported goes on being the right one.
TEST_F(ProgressionTest, CountersAtTheTopOfTheStoredRangeWinAndMoveOnWithoutWrapping) {
    constexpr std::int32_t kTop = std::numeric_limits<std::int32_t>::max();
    struct Case {
        std::int32_t stored;
        const char* number;
        std::int32_t next;
    };
    // With kTop - 1 stored, the shown number 2147483647 still fits an int32 and the counter moves
    // up to kTop. With kTop stored, the number is 2147483648, which needs a wider type, and the
    // counter stays where it is.
    const Case cases[] = {{kTop - 1, "2147483647", kTop}, {kTop, "2147483648", kTop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs.SetInt("Level", c.stored);
        events.clear();
        Start();
        EXPECT_EQ(LevelLabel(), std::string("Level ") + c.number);
        ASSERT_EQ(EventsNamed("board").size(), 1u);
        EXPECT_EQ(EventsNamed("board")[0]["level"].dump(), c.number);

        session->GetEngine().PostToMainThread([] {
            game::WinController::Instance()->CompleteLevel();
            LevelController::Instance()->NextLevel();
        });
        session->RunFor(1);
        ASSERT_EQ(EventsNamed("win").size(), 1u);
        EXPECT_EQ(EventsNamed("win")[0]["level"].dump(), c.number);
        ASSERT_FALSE(analytics.Events().empty());
        // The last analytics event still names the level just won, though the label has moved on:
        // in the first case 2147483647 against 2147483648.
        EXPECT_EQ(analytics.Events().back().name, std::string("Level") + c.number);
        EXPECT_EQ(prefs.GetInt("Level"), c.next);
        EXPECT_EQ(LevelController::Instance()->CurrentLevel(), c.next);
        // Widened before adding 1, since kTop + 1 would overflow an int32.
        EXPECT_EQ(LevelLabel(), "Level " + std::to_string(std::int64_t{c.next} + 1));
    }
    EXPECT_TRUE(engine::Log::Errors().empty());
}

TEST_F(ProgressionTest, NextLevelSavesAtOnceAndBuildsTheNextBoardHalfASecondLater) {
    prefs.SetInt("Level", 3);
    Start();
    ASSERT_GT(BoardPieces(), 0u);
    events.clear();

    // Called inside a frame, as the next button does.
    std::size_t piecesRightAfter = 0;
    // The count is taken straight after the call, before the frame ends. The old pieces are still
    // there at that point and gone once the step is over, so other code in the same frame can
    // still meet them.
    session->GetEngine().PostToMainThread([&] {
        LevelController::Instance()->NextLevel();
        piecesRightAfter = BoardPieces();
        EXPECT_EQ(prefs.GetInt("Level"), 4);
    });
    session->Step();
    EXPECT_GT(piecesRightAfter, 0u);
    EXPECT_EQ(BoardPieces(), 0u);
    EXPECT_EQ(LevelController::Instance()->CurrentLevel(), 4);

    // 29 + 1 frames at 60 a second make the half second. Until the last of them there is no board
    // and the label keeps the old number.
    session->Step(29);
    EXPECT_TRUE(Boards().empty());
    EXPECT_EQ(BoardPieces(), 0u);
    EXPECT_EQ(LevelLabel(), "Level 4");
    session->Step();
    EXPECT_EQ(Boards(), (std::vector<Board>{{5, 9, 10, 32}}));
    EXPECT_GT(BoardPieces(), 0u);
    EXPECT_EQ(LevelLabel(), "Level 5");
}

TEST_F(ProgressionTest, ARestartAfterAWinResumesOnTheNextLevel) {
    Start();
    StartPlaying();
    SolveFirstLevel();
    ASSERT_EQ(EventsNamed("win").size(), 1u);
    session->RunFor(2.5);

    events.clear();
    // This test does not press next after the win, so level 2 must already be in prefs when the
    // 2.5 seconds are over.
    Start();
    EXPECT_EQ(LevelController::Instance()->CurrentLevel(), 1);
    EXPECT_EQ(Boards(), (std::vector<Board>{{2, 7, 7, 11}}));
    EXPECT_EQ(LevelLabel(), "Level 2");
}

}  // namespace
