/*
 * Drives the ball with simulated drags and frame steps, then judges the result by its position,
 * the recorded paint, sound and win events, and the triggers its animator fired. Tests that swipe
 * call Start and then StartPlaying first; without them there is no ball ready to take input. Swipe
 * is used where only the resting state matters, while Drag with counted steps is used where the
 * exact frame matters. Positions are local to the board: x is the column and z the row.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/render/Animator.h"
#include "engine/render/Render.h"
#include "game/level/Cell.h"
#include "game/level/Painting.h"
#include "game/play/WinController.h"

namespace {

using BallTest = GameFixture;
using engine::Vector2;
using engine::Vector3;

// A positive y rolls the ball towards higher rows: kUp from (1,1) heads for (1,4).
constexpr Vector2 kRight{40, 0};
constexpr Vector2 kLeft{-40, 0};
constexpr Vector2 kUp{0, 40};
constexpr Vector2 kDown{0, -40};

// Keeps the order of the events, so comparing with a list checks the order of painting as well as
// the cells.
std::vector<std::pair<int, int>> Painted(const std::vector<nlohmann::json>& paints) {
    std::vector<std::pair<int, int>> cells;
    for (const auto& e : paints) cells.emplace_back(e["col"].get<int>(), e["row"].get<int>());
    return cells;
}

const std::vector<std::string>& Triggers(game::PlayerMove& ball) {
    return ball.animator->FiredTriggers();
}

// Gives null while no burst exists, so tests use it to check both presence and absence.
engine::GameObject* Burst(engine::Scene& scene) { return scene.FindRoot("Impact"); }

// --- skins ---

TEST_F(BallTest, EveryBallDrawsItsSkinAndDressesTheScene) {
    const std::vector<game::Skin>& skins = SharedContent().skins;
    // The queued numbers are drawn in turn: 4 dresses the first board and 1 the board after it.
    // They must be set before Start, which already draws the first.
    device.randomValues = {4, 1};
    Start();
    StartPlaying();
    for (int expected : {4, 1}) {
        SCOPED_TRACE("skin " + std::to_string(expected));
        game::PlayerMove* ball = Ball();
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->painting->CurrentSkin, expected);
        engine::Transform* body = ball->GetTransform().Find("ViewAnimation")->Find("PlayerView");
        EXPECT_EQ(body->GetGameObject().GetComponent<engine::MeshRenderer>()->material.texture,
                  skins[static_cast<std::size_t>(expected)].texture);
        EXPECT_EQ(engine::Camera::Main()->backgroundColor,
                  skins[static_cast<std::size_t>(expected)].background);
        // Only the first board is played. From (1,4) the swipes stop at (3,4), (3,1) and (1,1),
        // and the last one paints (1,2) and (1,3), which completes the ten cells and opens the way
        // to the second skin.
        if (expected == 4) {
            for (Vector2 d : {kRight, kDown, kLeft, kUp}) Swipe(d);
            ASSERT_EQ(EventsNamed("win").size(), 1u);
            GoToNextLevel();
        }
    }
    ASSERT_FALSE(device.randomCalls.empty());
    EXPECT_EQ(device.randomCalls[0], std::make_pair(0, static_cast<int>(skins.size())));
}

TEST_F(BallTest, APathPointOverAWallPaintsNothing) {
    Start();
    game::Painting* painting = Ball()->painting.Get();
    // The points are local to the board, so (0,4) and (2,4) are a column and a row whatever offset
    // centres the root.
    painting->PaintAt({0, -0.375f, 4});  // the wall left of the start
    EXPECT_TRUE(EventsNamed("paint").empty());
    painting->PaintAt({2, -0.375f, 4});  // the floor right of it
    ASSERT_EQ(EventsNamed("paint").size(), 1u);
    EXPECT_EQ(Painted(EventsNamed("paint")), (std::vector<std::pair<int, int>>{{2, 4}}));
}

// --- rolls ---

// On a new board the ball stands a little above the height the walls give its targets, so a first
// swipe into an adjacent wall still "rolls": down onto that height, in place.
TEST_F(BallTest, AFirstSwipeIntoAnAdjacentWallSinksTheBallInPlace) {
    // Each direction needs a fresh board, because the ball can sink only once; after that it
    // already stands at its target's height.
    for (Vector2 d : {kLeft, kUp}) {
        SCOPED_TRACE(d.x != 0 ? "left" : "up");
        events.clear();
        Start();
        StartPlaying();
        game::PlayerMove& ball = *Ball();
        const Vector3 start = ball.GetTransform().localPosition;
        // The gap between -0.375 here and -0.38 below is the entire roll: 0.005 units down, with x
        // and z unchanged.
        ASSERT_EQ(start, (Vector3{1, -0.375f, 4}));

        session->Drag(d);
        session->Step();
        std::uint64_t swipeFrame = CurrentFrame();
        Vector3 now = ball.GetTransform().localPosition;
        EXPECT_EQ(now.x, start.x);
        EXPECT_EQ(now.z, start.z);
        EXPECT_FLOAT_EQ(now.y, -0.38f);
        ASSERT_EQ(SoundsNamed("glide").size(), 1u);
        EXPECT_EQ(SoundsNamed("glide")[0]["frame"], swipeFrame);
        EXPECT_TRUE(SoundsNamed("crashed").empty());
        EXPECT_EQ(Burst(session->GetScene()), nullptr);

        session->Step();
        ASSERT_EQ(SoundsNamed("crashed").size(), 1u);
        // The ball is down within the swipe's own frame, yet the crash follows one frame later,
        // because the end of a roll is handled on the step after arrival.
        EXPECT_EQ(SoundsNamed("crashed")[0]["frame"], swipeFrame + 1);
        EXPECT_NE(Burst(session->GetScene()), nullptr);
        EXPECT_TRUE(Triggers(ball).empty());
        EXPECT_FALSE(ball.isMoving);
        session->RunFor(0.5);
        // Not even the starting cell is painted by sinking. LevelTenRoll depends on this to begin
        // with an unpainted start.
        EXPECT_TRUE(EventsNamed("paint").empty());
    }
}

// After a roll the ball rests at -0.38, the height of its targets, so a swipe into the touching
// wall has no distance to cover and starts neither a routine nor a sound.
TEST_F(BallTest, ASwipeIntoAnAdjacentWallAfterARollDoesNothing) {
    Start();
    StartPlaying();
    Swipe(kRight);
    game::PlayerMove& ball = *Ball();
    ASSERT_EQ(ball.GetTransform().localPosition, (Vector3{3, -0.38f, 4}));
    events.clear();

    session->Drag(kRight);
    session->Step();
    EXPECT_FALSE(ball.isMoving);
    EXPECT_EQ(ball.RunningRoutineCount(), 0u);
    session->RunFor(0.5);
    EXPECT_EQ(ball.GetTransform().localPosition, (Vector3{3, -0.38f, 4}));
    EXPECT_TRUE(EventsNamed("sound").empty());
    EXPECT_TRUE(EventsNamed("paint").empty());
}

// Level 10: the ball starts between two walls above and below it, with four cells to its right.
// The first swipe (up, into a wall) only lowers the ball, so the roll right starts from an
// unpainted cell at the height of its target.
class LevelTenRoll : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        prefs.SetInt("Level", 9);
        Start();
        StartPlaying();
        Swipe(kUp);
        ASSERT_EQ(Ball()->GetTransform().localPosition, (Vector3{3, -0.38f, 5}));
        ASSERT_TRUE(EventsNamed("paint").empty());
        // Drops the glide and crash of the upward swipe, so the tests below count only the events
        // of their own rolls.
        events.clear();
    }
};

// Columns 3 to 7 are four units in 0.4 s, which is 10 units a second or 24 frames of 1/60 s. The
// start cell is painted too, hence five paints for four cells of travel. The last paint falls in
// the frame of arrival, and the crash one frame later.
TEST_F(LevelTenRoll, FourCellsTakePointFourSecondsAndPaintFiveCells) {
    game::PlayerMove& ball = *Ball();
    engine::Transform& t = ball.GetTransform();
    const Vector3 target{7, -0.38f, 5};
    double before = session->GetScene().GetClock().Time();

    session->Drag(kRight);
    session->Step();
    EXPECT_EQ(SoundsNamed("glide").size(), 1u);
    // The limit of 60 frames is well above the 24 needed, so a stuck ball fails the assertion
    // below instead of hanging the test.
    for (int i = 0; i < 60 && t.localPosition != target; ++i) session->Step();
    ASSERT_EQ(t.localPosition, target);
    EXPECT_NEAR(session->GetScene().GetClock().Time() - before, 0.4, 1e-6);
    std::uint64_t arrival = CurrentFrame();
    EXPECT_EQ(Painted(EventsNamed("paint")),
              (std::vector<std::pair<int, int>>{{3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}));
    EXPECT_EQ(EventsNamed("paint").back()["frame"], arrival);
    EXPECT_TRUE(SoundsNamed("crashed").empty());

    session->Step();
    ASSERT_EQ(SoundsNamed("crashed").size(), 1u);
    EXPECT_EQ(SoundsNamed("crashed")[0]["frame"], arrival + 1);
    EXPECT_EQ(Triggers(ball), (std::vector<std::string>{"right"}));
    EXPECT_FALSE(ball.isMoving);
}

TEST_F(LevelTenRoll, ASwipeDuringARollIsIgnoredAndOneAfterItIsTaken) {
    game::PlayerMove& ball = *Ball();
    engine::Transform& t = ball.GetTransform();
    session->Drag(kRight);
    // Five frames at 10 units a second cover about 0.83 of a unit, so the ball is still inside its
    // first cell of travel when the second swipe comes.
    session->Step(5);
    session->Drag(kDown);
    session->Step();
    EXPECT_EQ(t.localPosition.z, 5) << "still rolling right";
    // Waits for the crash and not just for the target position, since the ball counts as moving
    // until the crash and would ignore the next swipe. The single glide afterwards shows that the
    // early swipe was dropped, not queued.
    for (int i = 0; i < 60 && SoundsNamed("crashed").empty(); ++i) session->Step();
    ASSERT_EQ(t.localPosition, (Vector3{7, -0.38f, 5}));
    EXPECT_EQ(SoundsNamed("glide").size(), 1u);

    session->Drag(kDown);
    session->Step();
    EXPECT_EQ(SoundsNamed("glide").size(), 2u);
    for (int i = 0; i < 60 && ball.isMoving; ++i) session->Step();
    EXPECT_EQ(t.localPosition, (Vector3{7, -0.38f, 1}));
}

// Walls are looked for up to 50 units away.
TEST_F(BallTest, AWallBeyondFiftyUnitsIsNoTarget) {
    Start();
    StartPlaying();
    for (int floor : {49, 50}) {
        SCOPED_TRACE("wall face " + std::to_string(floor) + ".5 away");
        // The ball starts in column 0. With 49 zeros the wall is in column 50 and its near face at
        // 49.5, within reach; with 50 zeros the face is at 50.5, just too far, so the swipe does
        // nothing.
        BuildBoard({"2" + std::string(static_cast<std::size_t>(floor), '0') + "1"});
        events.clear();
        Swipe(kRight);
        float x = Ball()->GetTransform().localPosition.x;
        if (floor < 50) {
            EXPECT_EQ(x, static_cast<float>(floor));
            EXPECT_EQ(SoundsNamed("glide").size(), 1u);
        } else {
            EXPECT_EQ(x, 0);
            EXPECT_TRUE(EventsNamed("sound").empty());
            EXPECT_EQ(Ball()->RunningRoutineCount(), 0u);
        }
    }
}

// --- settling on the nearest cell ---

TEST_F(BallTest, StopAtNearestCellSettlesOnTheRoundedCell) {
    struct Case {
        float x;
        float settles;
        const char* trigger;
    };
    Start();
    StartPlaying();
    // The trigger names the way from the current x to the chosen cell, not the way of the swipe:
    // from 3.2 the ball goes back to 3 and fires "left" although it was rolling right. The halfway
    // point 2.5 goes down to 2.
    for (Case c : {Case{3.2f, 3, "left"}, Case{3.6f, 4, "right"}, Case{2.5f, 2, "left"}}) {
        SCOPED_TRACE("from x = " + std::to_string(c.x));
        BuildBoard({"1111111111", "1200000001", "1111111111"});
        game::PlayerMove& ball = *Ball();
        engine::Transform& t = ball.GetTransform();
        session->Drag(kRight);
        session->Step(3);
        ASSERT_TRUE(ball.isMoving);
        // Moves the ball by hand in the middle of the roll, because whole frames would not stop it
        // at these exact fractions.
        t.localPosition.x = c.x;

        ball.StopAtNearestCell();
        // Settling turns input off, and nothing turns it on again here; the next test shows that a
        // later swipe is ignored.
        EXPECT_FALSE(ball.InputEnabled());
        for (int i = 0; i < 60 && ball.isMoving; ++i) session->Step();
        EXPECT_EQ(t.localPosition.x, c.settles);
        EXPECT_EQ(t.localPosition.z, 1);
        EXPECT_EQ(Triggers(ball), (std::vector<std::string>{c.trigger}));
        // The interrupted roll was bound for column 8. A routine left running would carry the ball
        // on from the settled cell within this half second.
        session->RunFor(0.5);
        EXPECT_EQ(t.localPosition.x, c.settles) << "the stopped roll stays stopped";
    }
}

TEST_F(BallTest, StopAtNearestCellOnARestingBallCrashesAtOnceAndKeepsInputOff) {
    Start();
    StartPlaying();
    game::PlayerMove& ball = *Ball();
    const Vector3 start = ball.GetTransform().localPosition;

    ball.StopAtNearestCell();
    engine::Scene& scene = session->GetScene();
    // No frame has been stepped since the call, so finding the sound's object in the scene already
    // proves that the crash is immediate.
    EXPECT_NE(scene.FindRoot("crashed"), nullptr);
    EXPECT_NE(Burst(scene), nullptr);
    EXPECT_TRUE(Triggers(ball).empty());
    EXPECT_FALSE(ball.InputEnabled());

    session->Step();
    Swipe(kRight);
    EXPECT_EQ(ball.GetTransform().localPosition, start);
    EXPECT_TRUE(SoundsNamed("glide").empty());
}

// Both ends are included, in either direction along an axis. When start and target are equal the
// list holds that one point, neither none nor two.
TEST(PathPoints, ListEveryCellCentreFromStartToTarget) {
    struct Case {
        Vector3 from, to;
        std::vector<Vector3> points;
    };
    const Case cases[] = {
        {{0, 0, 0}, {4, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
        {{3, -1, 2}, {3, -1, -1}, {{3, -1, 2}, {3, -1, 1}, {3, -1, 0}, {3, -1, -1}}},
        {{5, 0, 1}, {5, 0, 1}, {{5, 0, 1}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::PlayerMove::PathPoints(c.from, c.to), c.points);
    }
}

TEST_F(BallTest, TheImpactBurstWearsTheSkinAndGoesTwoSecondsLater) {
    device.randomValues = {5};
    Start();
    StartPlaying();
    session->Drag(kRight);
    for (int i = 0; i < 60 && !Burst(session->GetScene()); ++i) session->Step();
    // A Ref turns false once its object is destroyed, so the burst can be tested after its
    // removal; a plain pointer would dangle.
    engine::Ref<engine::GameObject> burst = Burst(session->GetScene());
    ASSERT_TRUE(burst);

    engine::Color track0 = SharedContent().skins[5].track0;
    // If this colour were white, the checks below could not tell a tinted burst from one left
    // white.
    ASSERT_FALSE(track0 == engine::Color::White());
    EXPECT_EQ(burst->GetComponent<engine::ParticleSystem>()->startColor, track0);
    engine::Transform& bt = burst->GetTransform();
    ASSERT_GT(bt.ChildCount(), 0u);
    for (std::size_t i = 0; i < bt.ChildCount(); ++i) {
        EXPECT_EQ(
            bt.GetChild(i)->GetGameObject().GetComponent<engine::ParticleSystem>()->startColor,
            track0);
    }
    // The checks at 1.95 s and 2.05 s enclose the two seconds from both sides.
    session->RunFor(1.95);
    EXPECT_TRUE(burst);
    session->RunFor(0.1);
    EXPECT_FALSE(burst);
}

// --- completion ---

// Level 1 ends with a roll up whose middle cell (1,3) is the last one left: the win comes in the
// frame that paints it and the ball settles there instead of rolling on to (1,4). A long frame
// (the desktop backend allows up to 0.25 s) reaches that cell in the roll's very first step.
TEST_F(BallTest, PaintingTheLastCellMidRollWinsAtOnceAndSettlesOnTheNearestCell) {
    for (double frameSeconds : {1.0 / 60, 0.22}) {
        SCOPED_TRACE("frame of " + std::to_string(frameSeconds) + " s");
        events.clear();
        prefs.SetInt("Level", 0);
        Start();
        StartPlaying();
        for (Vector2 d : {kRight, kDown, kLeft}) Swipe(d);
        ASSERT_EQ(Ball()->GetTransform().localPosition, (Vector3{1, -0.38f, 1}));
        ASSERT_TRUE(EventsNamed("win").empty());

        session->Drag(kUp);
        // At 10 units a second, 0.22 s carries the ball 2.2 units, from z = 1 to about 3.2: past
        // (1,3), short of (1,4), all in one step. Cells passed between two frames must still be
        // painted.
        backend.SetStep(static_cast<std::int64_t>(frameSeconds * 1e9));
        session->Step();
        // Only the first step of the roll is long; settling then runs at the normal frame length
        // in both cases.
        backend.SetStep(backends::HeadlessBackend::kDefaultStepNanos);
        for (int i = 0; i < 60 && EventsNamed("win").empty(); ++i) session->Step();
        ASSERT_EQ(EventsNamed("win").size(), 1u);
        auto paints = EventsNamed("paint");
        // The roll's target (1,4) was painted as the start of the first swipe, so (1,3) is the
        // tenth and last cell.
        ASSERT_EQ(paints.size(), 10u);
        EXPECT_EQ(Painted({paints.back()}), (std::vector<std::pair<int, int>>{{1, 3}}));
        EXPECT_EQ(EventsNamed("win")[0]["frame"], paints.back()["frame"]);

        session->RunFor(1.0);
        Vector3 p = Ball()->GetTransform().localPosition;
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.z, 3);
        EXPECT_FALSE(Ball()->isMoving);
    }
}

TEST_F(BallTest, ATenCellBoardIsWonExactlyOnce) {
    Start();
    StartPlaying();
    // The fourth swipe wins; the two after it and the extra time give a second win or a repeated
    // paint the chance to show up.
    for (Vector2 d : {kRight, kDown, kLeft, kUp, kDown, kRight}) Swipe(d);
    session->RunFor(1.5);
    EXPECT_EQ(EventsNamed("win").size(), 1u);
    EXPECT_EQ(EventsNamed("paint").size(), 10u);
    using engine::MemoryAnalytics;
    std::vector<MemoryAnalytics::Event> completes;
    // Level starts are recorded in the same list, so completions are picked out before comparing.
    for (const auto& e : analytics.Events()) {
        if (e.status == engine::ProgressionStatus::Complete) completes.push_back(e);
    }
    EXPECT_EQ(completes, (std::vector<MemoryAnalytics::Event>{
                             {engine::ProgressionStatus::Complete, "Level1"}}));
}

}  // namespace
