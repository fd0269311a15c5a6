// The real game drawn in a real window on a stepped clock, compared with committed pictures.
// Needs a display (the e2e wrapper gives it Xvfb) and skips without one. After a change that
// is meant to alter the pictures, ROLLPAINT_UPDATE_GOLDEN=1 writes them afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ReadPng.h"
#include "app/ContentLoader.h"
#include "app/GameSession.h"
#include "backends/sdl/SdlBackend.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/services/Prefs.h"
#include "game/core/SaveManager.h"
#include "game/level/LevelGrids.h"
#include "game/level/solver/Solver.h"
#include "game/play/PlayerMove.h"
#include "support/MemoryAnalytics.h"
#include "support/TestDevice.h"

namespace {

namespace fs = std::filesystem;
using game::levels::Dir;

// The window, with time stepped by 1/60 s a frame instead of read from the clock, and no input
// but what the session injects: every run draws the same frames.
class SteppedWindow final : public engine::Backend {
public:
    explicit SteppedWindow(backends::SdlBackend& window) : window_(window) {}

    std::int64_t NextFrame() override { return 16'666'667; }
    void PollInput(std::vector<engine::InputEvent>&) override {
        std::vector<engine::InputEvent> ignored;
        window_.PollInput(ignored);
    }
    engine::Vector2 ScreenSize() const override { return window_.ScreenSize(); }
    engine::TextMeasurer& Text() override { return window_.Text(); }
    void Render(const engine::Frame& frame) override { window_.Render(frame); }
    void Present(const engine::Frame& frame) override { window_.Present(frame); }

private:
    backends::SdlBackend& window_;
};

struct Golden {
    const char* name;
    int level;  // the saved level index the game starts on
    std::function<void(app::GameSession&)> play;
};

void AcceptAndPlay(app::GameSession& session) {
    session.Press("acceptButton");
    session.Step();
    session.Press("nextButton");
    session.RunFor(1.0);
}

void Swipe(app::GameSession& session, Dir dir) {
    engine::Vector2 d = dir == Dir::Right  ? engine::Vector2{40, 0}
                        : dir == Dir::Left ? engine::Vector2{-40, 0}
                        : dir == Dir::Up   ? engine::Vector2{0, 40}
                                           : engine::Vector2{0, -40};
    session.Drag(d);
    session.Step();
    for (int i = 0;
         i < 600 && game::PlayerMove::Existing() && game::PlayerMove::Existing()->isMoving; ++i)
        session.Step();
}

const Golden kGoldens[] = {
    {"consent", 0, [](app::GameSession& s) { s.RunFor(1.5); }},
    {"level", 0,
     [](app::GameSession& s) {
         AcceptAndPlay(s);
         Swipe(s, Dir::Right);
         s.RunFor(1.0);
     }},
    {"wave80", 79,
     [](app::GameSession& s) {
         AcceptAndPlay(s);
         auto rows = game::LevelRows()[79];
         for (Dir dir : game::levels::Solve(game::levels::ParseRows(rows))) Swipe(s, dir);
         s.RunFor(0.8);
     }},
    {"settings", 0,
     [](app::GameSession& s) {
         AcceptAndPlay(s);
         s.Press("settingsButton");
         s.RunFor(1.5);
     }},
};

class GoldenFrames : public ::testing::TestWithParam<int> {};

TEST_P(GoldenFrames, MatchWithinOneLevelPerChannel) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    const Golden& golden = kGoldens[GetParam()];
    backends::WindowOptions options;
    options.width = 270;  // small pictures to keep
    options.height = 480;
    options.audio = false;
    std::string error;
    auto window = backends::SdlBackend::Create(options, &error);
    if (!window) GTEST_SKIP() << "no window: " << error;
    {
        // Let the renderer take its final programs into use first: the first ones draw alike
        // only within two levels.
        engine::Scene bare;
        bare.MakeCurrent();
        engine::Engine engine(bare, *window);
        for (int frame = 0; frame < 3000 && !window->RendererSettled(); ++frame) engine.Step();
        ASSERT_TRUE(window->RendererSettled());
    }

    static const app::Content content = app::LoadContent(ROLLPAINT_ASSET_DIR);
    engine::MemoryPrefs prefs;
    prefs.SetInt("Level", golden.level);
    engine::TestDevice device;
    device.randomValues = {2};
    engine::MemoryAnalytics analytics;
    SteppedWindow stepped(*window);
    std::string shot =
        (fs::temp_directory_path() / (std::to_string(getpid()) + "_golden_" + golden.name + ".png"))
            .string();
    game::SaveManager::instanceAlive = false;  // as at a start of the program
    {
        app::GameSession session(content, stepped, {&prefs, &device, &analytics, nullptr});
        session.Step();
        golden.play(session);
        ASSERT_TRUE(window->SaveScreenshot(shot, &error)) << error;
    }
    fs::path expected =
        fs::path(ROLLPAINT_TEST_DIR) / "sdl" / "golden" / (std::string(golden.name) + ".png");
    if (std::getenv("ROLLPAINT_UPDATE_GOLDEN")) {
        fs::copy_file(shot, expected, fs::copy_options::overwrite_existing);
        fs::remove(shot);
        GTEST_SKIP() << "wrote " << expected;
    }
    backends::Pixels want = testing_png::ReadPng(expected.string());
    backends::Pixels got = testing_png::ReadPng(shot);
    ASSERT_FALSE(want.data.empty()) << "no picture at " << expected;
    ASSERT_EQ(got.width, want.width);
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.channels, want.channels);
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t i = 0; i < want.data.size(); ++i) {
        int d = std::abs(static_cast<int>(got.data[i]) - static_cast<int>(want.data[i]));
        worst = std::max(worst, d);
        differing += d > 1;
    }
    EXPECT_EQ(differing, 0u) << "worst difference " << worst << "; this run's picture is " << shot;
    if (differing == 0) fs::remove(shot);
}

INSTANTIATE_TEST_SUITE_P(Game, GoldenFrames, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(kGoldens[param.param].name);
                         });

}  // namespace
