// End to end through a real window: needs a display (Xvfb will do) and skips without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ReadPng.h"
#include "backends/sdl/SdlBackend.h"
#include "engine/audio/Audio.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"

namespace {

using engine::Color;
using engine::Vector3;

struct Rgb {
    int r, g, b;
};

// The pixel at (x, y) counted from the top left of an RGB screenshot.
Rgb At(const backends::Pixels& shot, int x, int yFromTop) {
    const std::uint8_t* p = &shot.data[(static_cast<std::size_t>(yFromTop) * shot.width + x) * 3];
    return {p[0], p[1], p[2]};
}

// Named for this process: the same tests also run under the e2e wrapper, maybe at the same time.
std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name))
        .string();
}

// What the window last presented, through a screenshot file that is removed once read.
backends::Pixels Shoot(backends::SdlBackend& backend, const char* name) {
    std::string path = TempPath(name);
    std::string error;
    EXPECT_TRUE(backend.SaveScreenshot(path, &error)) << error;
    backends::Pixels shot = testing_png::ReadPng(path);
    std::filesystem::remove(path);
    return shot;
}

class WindowTest : public ::testing::Test {
protected:
    std::unique_ptr<backends::SdlBackend> Open(bool audio, int samples = -1,
                                               std::filesystem::path shaderCache = {}) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
        backends::WindowOptions options;
        options.audio = audio;
        options.samples = samples;
        options.shaderCacheDir = std::move(shaderCache);
        std::string error;
        auto backend = backends::SdlBackend::Create(options, &error);
        if (!backend) std::fprintf(stderr, "no window: %s\n", error.c_str());
        return backend;
    }

    void AddCamera() {
        engine::GameObject* camera = scene.CreateObject("Camera");
        camera->GetTransform().localPosition = {0, 20, 0};
        camera->GetTransform().localRotation = engine::Quaternion::Euler(90, 0, 0);
        auto* c = camera->AddComponent<engine::Camera>();
        c->fieldOfView = 40;
        c->backgroundColor = {0, 0, 1, 1};
    }

    void AddCube(Vector3 position, Color color) {
        engine::GameObject* cube = scene.CreateObject("Cube");
        cube->GetTransform().localPosition = position;
        auto* renderer = cube->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::Mesh::Cube;
        renderer->material.color = color;
    }

    // A canvas with a yellow 200-pixel square in its bottom-left corner.
    void AddYellowCorner() {
        engine::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* corner = scene.CreateObject("Corner", &canvas->GetTransform());
        auto* rect = corner->AddComponent<engine::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        rect->offsetMax = {200, 200};
        corner->AddComponent<engine::Image>()->color = {1, 1, 0, 1};
    }

    engine::Scene scene;
};

// Both ways a frame can go: straight to the window, and through a multisampled target.
class WindowDrawTest : public WindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(WindowDrawTest, DrawsTheBoardAsSeenFromAboveWithTheUiOnTop) {
    auto backend = Open(false, GetParam());
    if (!backend) GTEST_SKIP() << "no display";
    scene.MakeCurrent();
    AddCamera();
    AddCube({2, 0, 0}, {1, 0, 0, 1});
    AddCube({0, 0, 2}, {0, 1, 0, 1});
    AddYellowCorner();

    engine::Engine engine(scene, *backend);
    engine.Run(3);
    backends::Pixels shot = Shoot(*backend, "rollpaint_window_test.png");
    ASSERT_EQ(shot.width, static_cast<int>(backend->ScreenSize().x));
    ASSERT_EQ(shot.height, static_cast<int>(backend->ScreenSize().y));
    int cx = shot.width / 2, cy = shot.height / 2;
    // Two world units at the cubes' tops are a quarter of the screen height on screen.
    int offset = static_cast<int>(2 / (19.5f * std::tan(20 * 3.14159265f / 180)) * cy);
    Rgb centre = At(shot, cx, cy);
    Rgb right = At(shot, cx + offset, cy);
    Rgb above = At(shot, cx, cy - offset);
    Rgb corner_ = At(shot, 20, shot.height - 20);
    EXPECT_TRUE(centre.b > 200 && centre.r < 40 && centre.g < 40)
        << centre.r << "," << centre.g << "," << centre.b;
    EXPECT_TRUE(right.r > 150 && right.g < 80 && right.b < 80)
        << right.r << "," << right.g << "," << right.b;
    EXPECT_TRUE(above.g > 150 && above.r < 80 && above.b < 80)
        << above.r << "," << above.g << "," << above.b;
    EXPECT_TRUE(corner_.r > 240 && corner_.g > 240 && corner_.b < 20);
    // Mirrored positions stay background: +x is right, not left; +z up, not down.
    EXPECT_GT(At(shot, cx - offset, cy).b, 200);
    EXPECT_GT(At(shot, cx, cy + offset).b, 200);
}

INSTANTIATE_TEST_SUITE_P(Samples, WindowDrawTest, ::testing::Values(0, 4));

// The first frames come from one general program, later ones from a program per draw kind:
// every kind of mesh and UI quad must look the same either way.
TEST_F(WindowTest, LaterFramesLookLikeTheFirst) {
    auto backend = Open(false, 0);
    if (!backend) GTEST_SKIP() << "no display";
    scene.MakeCurrent();
    AddCamera();
    AddCube({2, 0, 0}, {1, 0, 0, 1});
    AddCube({0, 0, 2}, {0, 1, 0, 1});
    const std::pair<engine::Mesh, Vector3> others[] = {{engine::Mesh::Tile, {-2, 0, 0}},
                                                       {engine::Mesh::Sphere, {0, 0, -2}},
                                                       {engine::Mesh::Pillar, {-2, 0, -2}}};
    for (const auto& [mesh, position] : others) {
        engine::GameObject* object = scene.CreateObject("Piece");
        object->GetTransform().localPosition = position;
        auto* renderer = object->AddComponent<engine::MeshRenderer>();
        renderer->mesh = mesh;
        renderer->material.color = {0.9f, 0.6f, 0.2f, 1};
    }
    engine::GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* panel = scene.CreateObject("Panel", &canvas->GetTransform());
    auto* rect = panel->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->offsetMin = {40, 40};
    rect->offsetMax = {500, 220};
    auto* image = panel->AddComponent<engine::Image>();
    image->color = {1, 1, 1, 0.8f};
    image->cornerRadius = 60;
    auto* label = panel->AddComponent<engine::Label>();
    label->text = "Уровень 7";
    label->color = {0.1f, 0.1f, 0.2f, 1};

    engine::Engine engine(scene, *backend);
    engine.Run(1);
    ASSERT_FALSE(backend->RendererSettled());
    backends::Pixels first = Shoot(*backend, "rollpaint_first_frame.png");
    // Bounded by frames, not time: each program is taken into use once the driver has it.
    for (int frame = 0; frame < 3000 && !backend->RendererSettled(); ++frame) engine.Run(1);
    ASSERT_TRUE(backend->RendererSettled());
    backends::Pixels later = Shoot(*backend, "rollpaint_later_frame.png");

    ASSERT_EQ(first.data.size(), later.data.size());
    ASSERT_FALSE(first.data.empty());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < first.data.size(); ++i) {
        if (std::abs(first.data[i] - later.data[i]) > 2) ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

// Each ball shows its own skin: the first frame's is made before the warm-up hands back the
// context, and when more skins arrive than the texture has layers, it grows and every skin is
// put back in it.
TEST_F(WindowTest, BallsWearTheirOwnSkinsAsTheTextureGrows) {
    auto backend = Open(false, 0);
    if (!backend) GTEST_SKIP() << "no display";
    scene.MakeCurrent();
    AddCamera();
    auto addBall = [this](Vector3 position, const char* skin) {
        engine::GameObject* ball = scene.CreateObject("Ball");
        ball->GetTransform().localPosition = position;
        ball->GetTransform().localScale = {2, 2, 2};
        auto* renderer = ball->AddComponent<engine::MeshRenderer>();
        renderer->mesh = engine::Mesh::Sphere;
        renderer->material.texture = skin;
    };
    // Where a ball at (x, 0, z) shows: the camera looks down from 20 units with a 40 degree view.
    auto seen = [](const backends::Pixels& pixels, float x, float z) {
        int cy = pixels.height / 2;
        float perUnit = cy / (19.0f * std::tan(20 * 3.14159265f / 180));
        return At(pixels, pixels.width / 2 + static_cast<int>(x * perUnit),
                  cy - static_cast<int>(z * perUnit));
    };
    auto dominant = [](Rgb c) {
        return c.r > c.g + 60 && c.r > c.b + 60   ? 'r'
               : c.g > c.r + 60 && c.g > c.b + 60 ? 'g'
               : c.b > c.r + 60 && c.b > c.g + 60 ? 'b'
                                                  : '?';
    };
    addBall({2.5f, 0, 0}, "plain:#FF0000:#FF0000");
    engine::Engine engine(scene, *backend);
    engine.Run(1);
    EXPECT_EQ(dominant(seen(Shoot(*backend, "rollpaint_skins.png"), 2.5f, 0)), 'r');

    addBall({0, 0, 2.5f}, "plain:#00FF00:#00FF00");
    addBall({-2.5f, 0, 0}, "plain:#0000FF:#0000FF");
    engine.Run(1);
    backends::Pixels later = Shoot(*backend, "rollpaint_skins.png");
    EXPECT_EQ(dominant(seen(later, 2.5f, 0)), 'r');
    EXPECT_EQ(dominant(seen(later, 0, 2.5f)), 'g');
    EXPECT_EQ(dominant(seen(later, -2.5f, 0)), 'b');
}

TEST(WindowlessStart, WithoutADisplayCreateFailsAndSaysToRunHeadless) {
    // Without a display SDL would fall back to drawing nowhere; the game must say so instead.
    std::string error;
    bool gotWindow = false;
    {
        support::ScopedEnv display("DISPLAY", nullptr);
        support::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        support::ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
        backends::WindowOptions options;
        options.audio = false;
        gotWindow = backends::SdlBackend::Create(options, &error) != nullptr;
    }
    if (gotWindow) GTEST_SKIP() << "a console display answered without X or Wayland";
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

// Built programs are kept as driver binaries: a later start loads them instead of compiling
// (and leaves the files alone), and a damaged file is compiled afresh and replaced.
TEST_F(WindowTest, BuiltProgramsAreKeptForTheNextStart) {
    namespace fs = std::filesystem;
    const support::ScopedTempDir temp("rollpaint-shader-cache");
    const fs::path cache = temp.Path() / "programs";
    scene.MakeCurrent();
    AddCamera();
    AddCube({2, 0, 0}, {1, 0, 0, 1});
    AddYellowCorner();

    // One start: the first frame's picture, and the files once every program is built.
    auto start = [&](std::vector<std::uint8_t>* firstFrame) {
        auto backend = Open(false, 0, cache);
        if (!backend) return false;
        engine::Engine engine(scene, *backend);
        engine.Run(1);
        *firstFrame = Shoot(*backend, "rollpaint_cache_frame.png").data;
        for (int frame = 0; frame < 3000 && !backend->RendererSettled(); ++frame) engine.Run(1);
        EXPECT_TRUE(backend->RendererSettled());
        return true;
    };
    // Each file's bytes and when it was written: a file written again, even with the same
    // bytes, shows.
    auto files = [&cache] {
        std::map<std::string, std::pair<std::string, fs::file_time_type>> contents;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(cache, ec)) {
            // The text's, not the renderer's.
            if (entry.path().filename() == "font-choice") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            contents[entry.path().filename().string()] = {
                std::string(std::istreambuf_iterator<char>(in), {}),
                fs::last_write_time(entry.path())};
        }
        return contents;
    };

    std::vector<std::uint8_t> compiled, loaded, recompiled;
    if (!start(&compiled)) GTEST_SKIP() << "no display";
    auto built = files();
    if (built.empty()) GTEST_SKIP() << "this driver hands out no program binaries";
    // The general program, one per draw kind, and the icons' cells.
    EXPECT_EQ(built.size(), 9u);
    EXPECT_TRUE(built.count("icons.bin"));

    ASSERT_TRUE(start(&loaded));
    EXPECT_EQ(files(), built);
    EXPECT_EQ(loaded, compiled);

    for (const auto& [name, file] : built) {
        std::ofstream out(cache / name, std::ios::binary | std::ios::trunc);
        out << "RPGL" << std::string(64, 'x');
    }
    ASSERT_TRUE(start(&recompiled));
    EXPECT_EQ(recompiled, compiled);
    EXPECT_EQ(files().size(), built.size());
    for (const auto& [name, file] : files()) EXPECT_GT(file.first.size(), 68u) << name;
}

TEST_F(WindowTest, PlayingSourcesReachTheAudioDevice) {
    std::string file = TempPath("rollpaint_disk_audio.raw");
    std::filesystem::remove(file);
    support::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    support::ScopedEnv diskFile("SDL_DISKAUDIOFILE", file.c_str());
    auto backend = Open(true);
    if (!backend) GTEST_SKIP() << "no display";
    scene.MakeCurrent();
    auto pcm = std::make_shared<engine::PcmClip>();
    pcm->sampleRate = 48000;
    pcm->channels = 1;
    for (int i = 0; i < 4800; ++i) {
        pcm->samples.push_back(
            static_cast<std::int16_t>(12000 * std::sin(i * 2 * 3.14159265 * 440 / 48000)));
    }
    auto clip = std::make_shared<engine::AudioClip>();
    clip->pcm = pcm;
    auto* source = scene.CreateObject("Music")->AddComponent<engine::AudioSource>();
    source->clip = clip;
    source->loop = true;
    source->Play();
    auto* muted = scene.CreateObject("Muted")->AddComponent<engine::AudioSource>();
    muted->clip = clip;
    muted->mute = true;
    muted->Play();

    engine::Engine engine(scene, *backend);
    // The device opens after the first frame and the disk driver writes in real time: run until
    // a quarter of a second of sound is in the file, however long a loaded machine takes to get
    // there.
    auto written = [&] {
        std::error_code ec;
        std::uintmax_t size = std::filesystem::file_size(file, ec);
        return ec ? 0 : size;
    };
    constexpr std::uintmax_t kQuarterSecond = 48000 / 4 * 2 * sizeof(float);
    auto start = std::chrono::steady_clock::now();
    while (written() < kQuarterSecond &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        engine.Step();
    }
    backend.reset();  // closes the device, flushing the file

    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    std::filesystem::remove(file);
    ASSERT_FALSE(samples.empty());
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 12000.0f / 32768.0f, 0.02f);  // one voice: the muted one adds nothing
}

}  // namespace
