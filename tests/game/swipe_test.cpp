#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/loop/Input.h"
#include "engine/services/Log.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr Vector2 kNone{0, 0};
constexpr Vector2 kRight{1, 0};
constexpr Vector2 kLeft{-1, 0};
constexpr Vector2 kUp{0, 1};
constexpr Vector2 kDown{0, -1};

// The ball in the middle of a plus of floor cells, free to roll one cell each way; y up on the
// screen is up the rows.
class SwipeTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Start();
        StartPlaying();
        BuildBoard({"11111", "11011", "10201", "11011", "11111"});
        session->Step();
        events.clear();
    }

    // Where the ball went in the frame after the input: one of the four directions, or none.
    Vector2 RolledAfter(const std::function<void()>& input) {
        Vector3 before = Ball()->GetTransform().localPosition;
        input();
        session->Step();
        Vector3 moved = Ball()->GetTransform().localPosition - before;
        auto sign = [](float v) { return v > 0.01f ? 1.0f : v < -0.01f ? -1.0f : 0.0f; };
        Vector2 direction{sign(moved.x), sign(moved.z)};
        EXPECT_EQ(SoundsNamed("glide").size(), direction == kNone ? 0u : 1u);
        return direction;
    }
};

struct SwipeCase {
    Vector2 delta;
    Vector2 rolls;
};

// A test name for a pixel count: tenths, 'm' for minus.
std::string TenthsName(float pixels) {
    long tenths = std::lround(pixels * 10);
    return (tenths < 0 ? "m" : "") + std::to_string(std::labs(tenths));
}

class SwipeDirection : public SwipeTest, public ::testing::WithParamInterface<SwipeCase> {};

// Each event counts on its own; its larger component (y on a tie) picks the direction and must
// be at least 10 pixels.
TEST_P(SwipeDirection, OneDragEventRollsTheBallOrNot) {
    Vector2 delta = GetParam().delta;
    EXPECT_EQ(RolledAfter([&] { session->Drag(delta); }), GetParam().rolls);
}

INSTANTIATE_TEST_SUITE_P(Deltas, SwipeDirection,
                         ::testing::Values(SwipeCase{{10, 0}, kRight}, SwipeCase{{9.9f, 0}, kNone},
                                           SwipeCase{{-10, 3}, kLeft}, SwipeCase{{12, 12}, kUp},
                                           SwipeCase{{12, -12}, kDown}, SwipeCase{{3, -15}, kDown},
                                           SwipeCase{{0, 25}, kUp}, SwipeCase{{8, 8}, kNone}),
                         [](const ::testing::TestParamInfo<SwipeCase>& param) {
                             return "dx" + TenthsName(param.param.delta.x) + "_dy" +
                                    TenthsName(param.param.delta.y);
                         });

TEST_F(SwipeTest, ArrowKeysRollLikeSwipes) {
    struct Case {
        engine::Key key;
        Vector2 rolls;
    };
    for (Case c : {Case{engine::Key::Right, kRight}, Case{engine::Key::Left, kLeft},
                   Case{engine::Key::Up, kUp}, Case{engine::Key::Down, kDown}}) {
        SCOPED_TRACE("key " + std::to_string(static_cast<int>(c.key)));
        BuildBoard({"11111", "11011", "10201", "11011", "11111"});
        session->Step();
        events.clear();
        EXPECT_EQ(RolledAfter([&] { session->PressKey(c.key); }), c.rolls);
    }
}

TEST_F(SwipeTest, ASlowDragOfSmallStepsIsNoSwipe) {
    EXPECT_EQ(RolledAfter([&] { DragInSteps({5, 0}, 40); }), kNone);
    session->RunFor(0.5);
    EXPECT_EQ(Ball()->GetTransform().localPosition.x, 2);
    EXPECT_TRUE(SoundsNamed("glide").empty());
    EXPECT_TRUE(EventsNamed("paint").empty());
}

TEST_F(SwipeTest, ANonFiniteDeltaIsIgnoredWithOneErrorLine) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Vector2 delta : {Vector2{nan, 0}, Vector2{0, nan}, Vector2{nan, 40}}) {
        engine::Log::Clear();
        EXPECT_EQ(RolledAfter([&] { session->Drag(delta); }), kNone);
        EXPECT_EQ(engine::Log::Errors().size(), 1u);
    }
}

// NextLevel clears the board and builds the next one half a second later; a swipe in between
// finds no ball and must not make one.
class SwipeBetweenBoards : public GameFixture {};

TEST_F(SwipeBetweenBoards, IsDroppedWithoutCreatingABall) {
    Start();
    StartPlaying();
    SolveFirstLevel();
    ASSERT_EQ(EventsNamed("win").size(), 1u);
    for (int i = 0; i < 600 && !session->Press("nextButton"); ++i) session->Step();
    session->Step(3);
    ASSERT_EQ(Ball(), nullptr);
    ASSERT_EQ(EventsNamed("board").size(), 1u) << "the next board is not built yet";
    events.clear();

    session->Drag({40, 0});
    session->Step(2);
    auto singleton = [this] {
        for (engine::GameObject* o : session->GetScene().Objects()) {
            if (o->name == "(singleton) PlayerMove") return true;
        }
        return false;
    };
    EXPECT_FALSE(singleton());
    EXPECT_EQ(Ball(), nullptr);
    EXPECT_TRUE(SoundsNamed("glide").empty());

    // The same swipe works once the next board is up, so the one above did reach the play area.
    session->RunFor(1.0);
    ASSERT_NE(Ball(), nullptr);
    EXPECT_FALSE(singleton());
    session->Drag({-40, 0});
    session->Step();
    EXPECT_EQ(SoundsNamed("glide").size(), 1u);
}

}  // namespace
