#include "app/Run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/Autoplay.h"
#include "app/ChosenBackend.h"
#include "app/ConsoleLog.h"
#include "app/ContentLoader.h"
#include "app/DesktopStores.h"
#include "app/GameSession.h"
#include "app/Paths.h"
#include "app/Script.h"
#include "app/StopSignals.h"
#include "app/TraceOutput.h"
#include "app/TracingAnalytics.h"
#include "app/TracingDevice.h"
#include "app/TracingPrefs.h"
#include "engine/core/Clock.h"
#include "engine/services/Log.h"
#include "game/level/LevelGrids.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/SystemLanguage.h"
#include "platform/simulated/SimulatedAdNetwork.h"

namespace app {
namespace {

engine::SimulatedAdNetwork::Settings AdSettings(const std::string& mode, std::uint32_t seed) {
    engine::SimulatedAdNetwork::Settings s;
    s.seed = seed;
    s.mode = engine::SimulatedAdNetwork::ModeNamed(mode);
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

// Plays the script's commands on the session as a player would.
std::unique_ptr<ScriptPlayer> MakeScriptPlayer(std::vector<ScriptCommand> commands,
                                               std::string path, GameSession& session,
                                               ChosenBackend& backend) {
    GameSession* s = &session;
    ChosenBackend* window = &backend;
    return std::make_unique<ScriptPlayer>(
        std::move(commands),
        ScriptPlayer::Actions{
            [s](engine::Vector2 d) { s->Drag(d); },
            [s](int key) { s->PressKey(static_cast<engine::Key>(key)); },
            [s, path](const std::string& button, int line) {
                if (!s->Press(button)) {
                    engine::Log::Error(path + ":" + std::to_string(line) + ": press " + button +
                                       ": the button is not on screen");
                }
            },
            [window, path](const std::string& button, int line) {
                if (!window->PressVirtualPadButton(button)) {
                    engine::Log::Error(path + ":" + std::to_string(line) + ": pad " + button +
                                       ": no virtual gamepad (it needs the "
                                       "window)");
                }
            },
            [s] {
                if (engine::AdScreen* ads = s->AdsOnScreen()) ads->CloseShowing();
            },
            [s] { s->GetEngine().Quit(); }});
}

// The game's content from assetDir, or from where the program is installed; nullopt once the
// reason it cannot be had is printed.
std::optional<Content> ReadContent(const std::string& assetDir) {
    std::string error;
    std::filesystem::path assets = assetDir.empty()
                                       ? FindAssetDir(ExecutablePath(), std::getenv, &error)
                                       : std::filesystem::path(assetDir);
    if (assets.empty()) {
        std::fprintf(stderr, "rollpaint: %s\n", error.c_str());
        return std::nullopt;
    }
    try {
        return LoadContent(assets);
    } catch (const ContentError& e) {
        std::fprintf(stderr, "rollpaint: %s\n", e.what());
        return std::nullopt;
    }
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

// The composition root: the only place that names the concrete platform (desktop services, the
// simulated ad network) and backend a run uses.
int Run(const Options& o) {
    if (o.dumpLevels) {
        DumpLevels(stdout);
        return 0;
    }
    StopSignals stop;
    // Up before anything can log, so that start-up errors reach the trace too.
    std::unique_ptr<TraceOutput> trace = o.trace ? std::make_unique<TraceOutput>(stdout) : nullptr;
    InstallLogSink(stderr, o.verbose);

    std::optional<std::vector<ScriptCommand>> script;
    if (!o.script.empty()) {
        script = LoadScript(o.script);
        if (!script) return 2;
    }
    // The window's code loads on a worker while the content is read, and the stores open on
    // another; the loading starts first, while this is the only thread.
    std::future<void> loading = ChosenBackend::StartLoading(o);
    auto opening = OpenDesktopStores(o.dataDir.empty() ? DefaultDataDir(std::getenv)
                                                       : std::filesystem::path(o.dataDir));
    std::optional<Content> content = ReadContent(o.assetDir);
    if (!content) return 1;
    loading.get();

    std::string backendError;
    std::unique_ptr<ChosenBackend> backend = ChosenBackend::Open(o, &backendError);
    if (!backend) {
        std::fprintf(stderr, "rollpaint: %s\n", backendError.c_str());
        return 1;
    }
    DesktopStores stores = opening.get();

    std::uint32_t seed = o.seed ? *o.seed : std::random_device{}();
    std::string language =
        o.language.empty() ? engine::LanguageFromEnvironment(std::getenv) : o.language;
    // The scene is built after the clock exists; the device reads it through this pointer.
    engine::Scene* clockSource = nullptr;
    // Headless and scripted runs never start a real opener: the trace records the address.
    engine::DesktopDevice::UrlOpener opener;
    if (o.headless || script) opener = [](std::string_view) {};
    // Stepped runs follow the engine's clock, so a script replays alike; a window reads the
    // system's local time.
    std::function<double()> engineClock;
    if (backend->Stepped()) {
        engineClock = [&clockSource] {
            return clockSource ? clockSource->GetClock().RealTime() : 0.0;
        };
    }
    engine::DesktopDevice device(seed, language, engineClock, opener);
    engine::SimulatedAdNetwork ads(AdSettings(o.ads, seed));
    TracingPrefs tracedPrefs(*stores.prefs);
    TracingDevice tracedDevice(device);
    TracingAnalytics tracedAnalytics(*stores.analytics);

    auto session = std::make_unique<GameSession>(
        *content, backend->Get(),
        SessionServices{&tracedPrefs, &tracedDevice, &tracedAnalytics, &ads, &ads},
        [&](engine::Scene& scene) {
            clockSource = &scene;
            if (trace) trace->Follow(scene.GetClock());
        });
    engine::Engine& engine = session->GetEngine();
    engine::Scene& scene = session->GetScene();
    // The simulation runs on the game's clock, ahead of everything else in a frame.
    engine.AddFrameHook([&] { ads.Advance(scene.GetClock().RealTime()); });
    backend->ApplyDeviceSettings(device.TargetFrameRate(), device.ScreenAlwaysOn());

    std::unique_ptr<ScriptPlayer> player =
        script ? MakeScriptPlayer(std::move(*script), o.script, *session, *backend) : nullptr;
    std::unique_ptr<Autoplayer> autoplayer =
        o.autoplay > 0 ? std::make_unique<Autoplayer>(*session, o.autoplay) : nullptr;
    // A script's waits count time as the game's steps do, at most one game step a frame: on a
    // stalled machine its input still lands at the same moment of play, where the real-time
    // clock would run ahead of the game by the whole stall.
    double scriptTime = 0, lastRealTime = 0;
    engine.AddFrameHook([&] {
        if (stop.Requested() || device.QuitRequested()) engine.Quit();
        if (player) {
            const double realTime = scene.GetClock().RealTime();
            scriptTime += std::min(realTime - lastRealTime,
                                   static_cast<double>(engine::Clock::kMaxGameStepNanos) * 1e-9);
            lastRealTime = realTime;
            player->Frame(scriptTime);
            if (player->Finished() && o.headless && !autoplayer) engine.Quit();
        }
        if (autoplayer) {
            autoplayer->Frame();
            if (autoplayer->Done()) engine.Quit();
        }
    });
    engine.Run(o.frames);
    if (!o.screenshot.empty()) backend->SaveScreenshot(o.screenshot);
    backend->RememberWindow();
    // The session goes before the services it uses; the trace stops reading its clock first and
    // stays for what the services report as they close.
    if (trace) trace->Unfollow();
    session.reset();
    return 0;
}

}  // namespace app
