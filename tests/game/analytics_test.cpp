#include "GameFixture.h"

#include "game/level/LevelController.h"
#include "game/level/LevelDB.h"
#include "game/level/solver/Solver.h"
#include "game/play/PlayerMove.h"

namespace {

// Every call in order: "init", or "<status> <name>" for a progression event.
class CallLog final : public engine::Analytics {
public:
    std::vector<std::string> calls;

    void Initialize() override { calls.push_back("init"); }
    void ProgressionEvent(engine::ProgressionStatus status, std::string_view name) override {
        calls.push_back(std::to_string(static_cast<int>(status)) + " " + std::string(name));
    }
};

class AnalyticsTest : public GameFixture {
protected:
    // Plays the current level to its win with the solver's swipes.
    void SolveCurrentLevel() {
        int level = game::LevelController::Instance()->CurrentLevel();
        const std::vector<game::levels::Dir> moves =
            game::levels::Solve(game::LevelDB::Instance()->GetLevel(level));
        ASSERT_FALSE(moves.empty());
        for (game::levels::Dir d : moves) {
            session->Drag(SwipeFor(d));
            session->Step(2);
            ASSERT_TRUE(RunUntil([] { return !game::PlayerMove::Instance()->isMoving; }, 3.0));
        }
        ASSERT_TRUE(RunUntil([this] { return session->Press("nextButton"); }, 4.0));
    }
};

TEST_F(AnalyticsTest, InitialisedAtStartWithNoEvent) {
    Start();
    EXPECT_TRUE(analytics.Initialized());
    EXPECT_TRUE(analytics.Events().empty());
}

// Level starts (1) and completions (2) named by the one-based level; each launch initialises the
// service before its first event.
TEST_F(AnalyticsTest, ProgressionEventsFollowPlayAcrossLaunches) {
    CallLog log;
    Build({}, &log);
    session->Step();
    StartPlaying();
    SolveCurrentLevel();
    session->Step();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"init", "1 Level1", "2 Level1", "1 Level2"}));

    log.calls.clear();
    Build({}, &log);
    session->Step();
    StartPlaying();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"init", "1 Level2"}));
}

TEST_F(AnalyticsTest, PauseAndResumeChangeNothing) {
    Start();
    StartPlaying();
    auto sent = analytics.Events();
    auto stored = prefs.Entries();
    std::size_t traced = events.size();

    session->GetScene().SetPaused(true);
    session->Step(30);
    session->GetScene().SetPaused(false);
    session->Step(30);

    EXPECT_EQ(analytics.Events(), sent);
    EXPECT_EQ(prefs.Entries(), stored);
    // Only the ad wrapper's once-a-second load retries go on (no network is installed).
    for (std::size_t i = traced; i < events.size(); ++i) {
        EXPECT_EQ(events[i]["event"], "ad") << events[i].dump();
    }
}

}  // namespace
