#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "GameFixture.h"
#include "game/level/Cell.h"

namespace {

using engine::Vector2;
using ::testing::UnorderedElementsAreArray;
using Spot = std::pair<int, int>;  // column, row

// Notes the real time at which each cell of the current board leaves its home, i.e. starts a
// bounce.
class BounceLog {
public:
    explicit BounceLog(engine::Scene& scene) : scene_(scene) {
        for (auto& ref : game::CreateMap::Instance()->cells) {
            engine::Vector3 p = ref->GetTransform().localPosition;
            watched_.push_back({ref, {static_cast<int>(p.x), static_cast<int>(p.z)}, true});
        }
    }

    void Look() {
        for (Watched& w : watched_) {
            game::Cell* cell = w.cell.Get();
            if (!cell) continue;
            bool home = cell->GetTransform().localPosition == cell->homePosition;
            if (w.atHome && !home) starts[w.spot].push_back(scene_.GetClock().RealTime());
            w.atHome = home;
        }
    }

    // The cells that started a bounce at time t (within a frame).
    std::vector<Spot> StartedAt(double t) const {
        std::vector<Spot> found;
        for (const auto& [spot, times] : starts) {
            for (double s : times) {
                if (std::fabs(s - t) < 0.5 / 60) found.push_back(spot);
            }
        }
        return found;
    }

    std::map<Spot, std::vector<double>> starts;

private:
    struct Watched {
        engine::Ref<game::Cell> cell;
        Spot spot;
        bool atHome;
    };
    engine::Scene& scene_;
    std::vector<Watched> watched_;
};

class WaveTest : public GameFixture {
protected:
    double Now() { return session->GetScene().GetClock().RealTime(); }

    void Watch(BounceLog& log, double seconds) {
        double until = Now() + seconds;
        while (Now() < until) {
            session->Step();
            log.Look();
        }
    }
};

TEST_F(WaveTest, TheFirstRingsAreTheNeighboursThenTheDiagonalsAndTheCellsTwoAway) {
    Start();
    StartPlaying();
    BuildBoard({"1111111", "1000001", "1000001", "1002001", "1000001", "1000001", "1111111"});
    session->Step();
    BounceLog log(session->GetScene());
    double t0 = Now();

    game::CreateMap::Instance()->StartWinWave();
    log.Look();
    Watch(log, 0.15);
    EXPECT_THAT(log.StartedAt(t0),
                UnorderedElementsAreArray(std::vector<Spot>{{2, 3}, {4, 3}, {3, 2}, {3, 4}}));
    EXPECT_THAT(log.StartedAt(t0 + 0.1),
                UnorderedElementsAreArray(std::vector<Spot>{
                    {2, 2}, {4, 2}, {2, 4}, {4, 4}, {1, 3}, {5, 3}, {3, 1}, {3, 5}}));
    EXPECT_EQ(log.starts.count({3, 3}), 0u) << "the cell under the ball";
}

// Level 1 has its last floor row at 4, so the radius runs 1..9, one step every 0.1 s, then starts
// again at 1: a cell at distance d bounces every 0.9 s, first (ceil(d) - 1) tenths in.
TEST_F(WaveTest, OnLevelOneTheRadiusRunsOneToNineThenStartsAgain) {
    Start();
    StartPlaying();
    engine::Vector3 ball = Ball()->GetTransform().localPosition;
    ASSERT_EQ(ball, (engine::Vector3{1, -0.375f, 4}));
    BounceLog log(session->GetScene());
    double t0 = Now();

    game::CreateMap::Instance()->StartWinWave();
    log.Look();
    Watch(log, 1.75);
    std::map<Spot, std::vector<double>> expected;
    for (auto& cell : game::CreateMap::Instance()->cells) {
        engine::Vector3 p = cell->GetTransform().localPosition;
        Spot spot{static_cast<int>(p.x), static_cast<int>(p.z)};
        double d = std::hypot(p.x - ball.x, p.z - ball.z);
        if (d == 0) continue;
        double ring = std::ceil(d);
        expected[spot] = {t0 + 0.1 * (ring - 1), t0 + 0.9 + 0.1 * (ring - 1)};
    }
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(log.starts.size(), expected.size());
    for (const auto& [spot, times] : expected) {
        SCOPED_TRACE("cell " + std::to_string(spot.first) + "," + std::to_string(spot.second));
        ASSERT_EQ(log.starts[spot].size(), times.size());
        for (std::size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(log.starts[spot][i], times[i], 0.5 / 60);
    }
}

// After a real win the ball settles on the cell that finished the level; from the wave's second
// round on, the first ring is that cell's floor neighbours and never the cell itself.
TEST_F(WaveTest, AfterAWinTheRingsCentreOnTheSettledBall) {
    Start();
    StartPlaying();
    for (Vector2 d : {Vector2{40, 0}, {0, -40}, {-40, 0}}) Swipe(d);
    BounceLog log(session->GetScene());
    session->Drag({0, 40});
    for (int i = 0; i < 60 && EventsNamed("win").empty(); ++i) {
        session->Step();
        log.Look();
    }
    ASSERT_EQ(EventsNamed("win").size(), 1u);
    double win = Now();
    Watch(log, 1.0);
    EXPECT_THAT(log.StartedAt(win + 0.9),
                UnorderedElementsAreArray(std::vector<Spot>{{1, 2}, {1, 4}}));
}

TEST_F(WaveTest, NoCellBouncesOnceTheBoardIsCleared) {
    Start();
    StartPlaying();
    SolveFirstLevel();
    ASSERT_EQ(EventsNamed("win").size(), 1u);
    GoToNextLevel();
    ASSERT_EQ(EventsNamed("board").size(), 2u) << "the next board stands";
    BounceLog log(session->GetScene());
    Watch(log, 1.5);
    EXPECT_TRUE(log.starts.empty());
}

}  // namespace
