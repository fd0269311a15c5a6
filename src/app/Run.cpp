#include "app/Run.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#include "app/Autoplay.h"
#include "app/ContentLoader.h"
#include "app/GameSession.h"
#include "app/Paths.h"
#include "app/Script.h"
#include "app/Tracing.h"
#include "backends/headless/HeadlessBackend.h"
#include "engine/services/Log.h"
#include "engine/services/Trace.h"
#include "game/level/LevelGrids.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/FileAnalytics.h"
#include "platform/desktop/SqlitePrefs.h"
#include "platform/desktop/SystemLanguage.h"
#ifdef ROLLPAINT_HAS_SDL
#include "backends/sdl/SdlBackend.h"
#endif

namespace app {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

engine::SimulatedAdNetwork::Settings AdSettings(const std::string& mode, std::uint32_t seed) {
    engine::SimulatedAdNetwork::Settings s;
    s.seed = seed;
    if (mode == "offline") s.mode = engine::SimulatedAdNetwork::Mode::Offline;
    if (mode == "fail") s.mode = engine::SimulatedAdNetwork::Mode::Fail;
    return s;
}

std::optional<std::vector<ScriptCommand>> LoadScript(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto commands = ParseScript(text.str(), &error);
    if (!commands) std::fprintf(stderr, "rollpaint: %s:%s\n", path.c_str(), error.c_str());
    return commands;
}

}  // namespace

void DumpLevels(std::FILE* out) {
    int n = 0;
    for (const auto& rows : game::LevelRows()) {
        std::fprintf(out, "level %d %zux%zu\n", ++n, rows.empty() ? 0 : rows[0].size(),
                     rows.size());
        for (std::string_view row : rows)
            std::fprintf(out, "%.*s\n", static_cast<int>(row.size()), row.data());
        std::fprintf(out, "\n");
    }
}

int Run(const Options& o) {
    if (o.dumpLevels) {
        DumpLevels(stdout);
        return 0;
    }
    InstallLogSink(stderr);
    std::optional<std::vector<ScriptCommand>> script;
    if (!o.script.empty()) {
        script = LoadScript(o.script);
        if (!script) return 2;
    }
    std::string assetError;
    std::filesystem::path assets = o.assetDir.empty()
                                       ? FindAssetDir(ExecutablePath(), std::getenv, &assetError)
                                       : std::filesystem::path(o.assetDir);
    if (assets.empty()) {
        std::fprintf(stderr, "rollpaint: %s\n", assetError.c_str());
        return 1;
    }
    Content content;
    try {
        content = LoadContent(assets);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "rollpaint: %s\n", e.what());
        return 1;
    }

    std::filesystem::path dataDir =
        o.dataDir.empty() ? DefaultDataDir(std::getenv) : std::filesystem::path(o.dataDir);
    // The save store and the analytics file open on a worker while the window comes up.
    struct Stores {
        std::unique_ptr<engine::Prefs> prefs;
        std::string error;
        std::unique_ptr<engine::Analytics> analytics;
    };
    auto opening = std::async(std::launch::async, [dataDir] {
        Stores stores;
        stores.prefs = engine::SqlitePrefs::Open(dataDir, &stores.error);
        stores.analytics = engine::FileAnalytics::Open(dataDir);
        return stores;
    });

    std::unique_ptr<engine::Backend> backend;
#ifdef ROLLPAINT_HAS_SDL
    backends::SdlBackend* window = nullptr;
    if (!o.headless) {
        backends::SdlOptions so;
        so.width = o.width;
        so.height = o.height;
        so.fullscreen = o.fullscreen;
        so.shaderCacheDir = DefaultCacheDir(std::getenv) / "shaders";
        std::string error;
        auto sdl = backends::SdlBackend::Create(so, &error);
        if (!sdl) {
            std::fprintf(stderr, "rollpaint: %s\n", error.c_str());
            return 1;
        }
        window = sdl.get();
        backend = std::move(sdl);
    }
#else
    if (!o.headless)
        std::fprintf(stderr, "rollpaint: built without a window backend; running headless\n");
#endif
    if (!backend) backend = std::make_unique<backends::HeadlessBackend>();

    Stores stores = opening.get();
    std::unique_ptr<engine::Prefs> prefs = std::move(stores.prefs);
    if (!prefs) {
        engine::Log::Error("progress cannot be saved: " + stores.error +
                           "; playing without saving");
        prefs = std::make_unique<engine::MemoryPrefs>();
    }
    std::unique_ptr<engine::Analytics> analytics = std::move(stores.analytics);

    std::uint32_t seed = o.seed ? *o.seed : std::random_device{}();
    std::string language =
        o.language.empty() ? engine::LanguageFromEnvironment(std::getenv) : o.language;
    // The scene is built after the clock exists; the device reads it through this pointer.
    engine::Scene* clockSource = nullptr;
    // Headless and scripted runs never start a real opener: the trace records the address.
    engine::DesktopDevice::UrlOpener opener;
    if (o.headless || script) opener = [](std::string_view) {};
    engine::DesktopDevice device(
        seed, language,
        [&clockSource] { return clockSource ? clockSource->GetClock().RealTime() : 0.0; }, opener);
    engine::SimulatedAdNetwork ads(AdSettings(o.ads, seed));

    std::unique_ptr<TraceOutput> trace;
    TracingPrefs tracedPrefs(*prefs);
    TracingDevice tracedDevice(device);
    TracingAnalytics tracedAnalytics(*analytics);

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    // Start-up already writes events, so the trace is attached to the session's clock before
    // the scene is built.
    auto session = std::make_unique<GameSession>(
        content, *backend, SessionServices{&tracedPrefs, &tracedDevice, &tracedAnalytics, &ads},
        [&](engine::Scene& scene) {
            clockSource = &scene;
            if (o.trace) trace = std::make_unique<TraceOutput>(scene.GetClock(), stdout);
        });
    engine::Engine& engine = session->GetEngine();
#ifdef ROLLPAINT_HAS_SDL
    if (window) {
        window->SetTargetFrameRate(device.TargetFrameRate());
        window->SetScreenAlwaysOn(device.ScreenAlwaysOn());
    }
#endif

    std::unique_ptr<ScriptPlayer> player;
    if (script) {
        GameSession* s = session.get();
        player = std::make_unique<ScriptPlayer>(
            std::move(*script),
            ScriptPlayer::Actions{[s](engine::Vector2 d) { s->Drag(d); },
                                  [s](int key) { s->PressKey(static_cast<engine::Key>(key)); },
                                  [s, path = o.script](const std::string& button, int line) {
                                      if (!s->Press(button)) {
                                          engine::Log::Error(path + ":" + std::to_string(line) +
                                                             ": press " + button +
                                                             ": the button is not on screen");
                                      }
                                  },
                                  [&ads] { ads.CloseShowing(); }, [&engine] { engine.Quit(); }});
    }
    std::unique_ptr<Autoplayer> autoplayer;
    if (o.autoplay > 0) autoplayer = std::make_unique<Autoplayer>(*session, o.autoplay);

    engine::Scene& scene = session->GetScene();
    engine.AddFrameHook([&] {
        if (stopRequested || device.QuitRequested()) engine.Quit();
        if (player) {
            player->Frame(scene.GetClock().RealTime());
            if (player->Finished() && o.headless && !autoplayer) engine.Quit();
        }
        if (autoplayer) {
            autoplayer->Frame();
            if (autoplayer->Done()) engine.Quit();
        }
    });
    engine.Run(o.frames);
#ifdef ROLLPAINT_HAS_SDL
    if (window && !o.screenshot.empty()) {
        std::string shotError;
        if (!window->SaveScreenshot(o.screenshot, &shotError))
            std::fprintf(stderr, "rollpaint: %s\n", shotError.c_str());
    }
#endif
    session.reset();
    trace.reset();
    return 0;
}

}  // namespace app
