// Costs of the game's hot paths, measured on the real scene from assets/scene.json.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/ContentLoader.h"
#include "app/GameSession.h"
#include "backends/headless/HeadlessBackend.h"
#include "engine/services/Prefs.h"
#include "game/core/SaveManager.h"
#include "game/level/CreateMap.h"
#include "game/level/LevelController.h"
#include "game/level/LevelDB.h"
#include "game/play/Instruments.h"
#include "game/play/PlayerMove.h"
#include "game/play/WinController.h"
#include "support/MemoryAnalytics.h"
#include "support/TestDevice.h"

namespace {

// A started game on a chosen level with the ball's input enabled.
struct Game {
    // The session is handed pointers to the prefs, device and analytics, and the backend itself.
    // Members are destroyed in reverse order, so declaring the session last makes it go before
    // what it was given.
    engine::MemoryPrefs prefs;
    engine::TestDevice device;
    engine::MemoryAnalytics analytics;
    backends::HeadlessBackend backend;
    std::unique_ptr<app::GameSession> session;

    explicit Game(int levelIndex) {
        // Loaded once and shared by every Game: the library may call a benchmark function several
        // times while it settles on an iteration count, and each call builds a new Game.
        static const app::Content content = app::LoadContent(ROLLPAINT_ASSET_DIR);
        // Zero-based, so 78 opens level 79. Both values are stored before the session is created.
        prefs.SetInt("Level", levelIndex);
        prefs.SetInt("PrivacyPolicyOnStart", 1);
        // A static flag outlives the Game that set it, so it is reset before each new session.
        game::SaveManager::instanceAlive = false;
        session = std::make_unique<app::GameSession>(
            content, backend, app::SessionServices{&prefs, &device, &analytics, nullptr});
        // One frame runs before the press, then a second of game time passes so that the ball
        // takes input.
        session->Step();
        session->Press("nextButton");
        session->RunFor(1.0);
    }
};

void BM_SingletonInstanceCached(benchmark::State& state) {
    Game g(0);
    // The first call stays outside the loop, so any creation it causes is not timed.
    game::Instruments::Instance();
    for (auto _ : state) benchmark::DoNotOptimize(game::Instruments::Instance());
}
BENCHMARK(BM_SingletonInstanceCached);

void BM_GetLevel(benchmark::State& state) {
    Game g(0);
    game::LevelDB* db = game::LevelDB::Instance();
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(&db->GetLevel(i++));
}
BENCHMARK(BM_GetLevel);

// The largest board, 11 x 17 (level 79), built and cleared, destruction included.
void BM_BuildAndClearLargestBoard(benchmark::State& state) {
    Game g(78);
    game::CreateMap* board = game::CreateMap::Instance();
    const game::LevelGrid& grid = game::LevelDB::Instance()->GetLevel(78);
    engine::Scene& scene = g.session->GetScene();
    // The session may already have a board up; the timed loop has to start from an empty one.
    board->ClearBoard();
    scene.FlushDestroyed();
    for (auto _ : state) {
        board->BuildBoard(grid);
        board->ClearBoard();
        // No frame is stepped in this loop, so destruction is flushed by hand or cleared objects
        // would pile up between iterations.
        scene.FlushDestroyed();
    }
}
BENCHMARK(BM_BuildAndClearLargestBoard)->Unit(benchmark::kMicrosecond);

// The build alone; the clear and the end-of-frame destruction are left out of the timing.
void BM_BuildLargestBoard(benchmark::State& state) {
    Game g(78);
    game::CreateMap* board = game::CreateMap::Instance();
    const game::LevelGrid& grid = game::LevelDB::Instance()->GetLevel(78);
    engine::Scene& scene = g.session->GetScene();
    for (auto _ : state) {
        state.PauseTiming();
        board->ClearBoard();
        scene.FlushDestroyed();
        state.ResumeTiming();
        board->BuildBoard(grid);
    }
}
BENCHMARK(BM_BuildLargestBoard)->Unit(benchmark::kMicrosecond);

// One frame with the ball rolling on level 80.
void BM_FrameWhileRolling(benchmark::State& state) {
    Game g(79);
    engine::Vector2 directions[] = {{0, -1}, {0, 1}};
    int next = 0;
    for (auto _ : state) {
        game::PlayerMove* ball = game::PlayerMove::Existing();
        if (!ball->isMoving) {
            state.PauseTiming();
            // Successive rolls go (0, -1), (0, 1), (0, -1) and so on, sending the ball back and
            // forth. Starting a roll is untimed; only the step below counts.
            ball->Roll(directions[next++ % 2]);
            state.ResumeTiming();
        }
        g.session->Step();
    }
}
BENCHMARK(BM_FrameWhileRolling)->Unit(benchmark::kMicrosecond);

// Headless frames while the celebration wave runs on level 80.
void BM_FrameDuringWinWave(benchmark::State& state) {
    Game g(79);
    game::WinController::Instance()->CompleteLevel();
    for (auto _ : state) g.session->Step();
    // kIsRate divides the count by the measured seconds: 1000 frames in 0.5 s reports 2000.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameDuringWinWave)->Unit(benchmark::kMicrosecond);

}  // namespace
