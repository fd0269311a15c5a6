// The browser build's entry point: the same session as the desktop's, on the web backend and the
// browser's services, stepped once per animation frame. The page's address may carry
// ?seed=N (fixed random choices) and ?trace (the trace's JSON lines on the console), as the
// desktop's --seed and --trace.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "app/GameSession.h"
#include "app/Tracing.h"
#include "backends/web/WebBackend.h"
#include "engine/services/Log.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/simulated/SimulatedAdNetwork.h"
#include "platform/web/BrowserPage.h"
#include "platform/web/LocalAnalytics.h"
#include "platform/web/LocalStoragePrefs.h"

// clang-format off
EM_JS(char*, rollpaint_query, (const char* name), {
    var value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var text = _malloc(size);
    stringToUTF8(value, text, size);
    return text;
});

EM_JS(void, rollpaint_fail, (const char* message), {
    if (Module.onFail) Module.onFail(UTF8ToString(message));
});
// clang-format on

namespace {

std::optional<std::string> Query(const char* name) {
    char* text = rollpaint_query(name);
    if (!text) return std::nullopt;
    std::string value(text);
    std::free(text);
    return value;
}

// Everything a page runs on. It lives as long as the page: the browser ends it, not main.
struct WebGame {
    engine::LocalStoragePrefs prefs;
    engine::LocalAnalytics analytics;
    std::unique_ptr<engine::DesktopDevice> device;
    std::unique_ptr<engine::SimulatedAdNetwork> ads;
    std::unique_ptr<app::TracingPrefs> tracedPrefs;
    std::unique_ptr<app::TracingDevice> tracedDevice;
    std::unique_ptr<app::TracingAnalytics> tracedAnalytics;
    std::unique_ptr<backends::WebBackend> backend;
    std::unique_ptr<app::TraceOutput> trace;
    std::unique_ptr<app::GameSession> session;
    engine::Scene* clockSource = nullptr;
};

void Fail(const std::string& message) {
    std::fprintf(stderr, "rollpaint: %s\n", message.c_str());
    rollpaint_fail(message.c_str());
}

void Frame(void* game) { static_cast<WebGame*>(game)->session->GetEngine().Step(); }

}  // namespace

int main() {
    app::InstallLogSink(stderr);
    app::Content content;
    try {
        content = app::LoadContent("/assets");
    } catch (const app::ContentError& e) {
        Fail(e.what());
        return 1;
    }
    std::string error;
    auto backend = backends::WebBackend::Create("#canvas", &error);
    if (!backend) {
        Fail(error);
        return 1;
    }

    static WebGame game;
    game.backend = std::move(backend);
    std::optional<std::string> seedText = Query("seed");
    std::uint32_t seed = seedText ? static_cast<std::uint32_t>(std::strtoul(seedText->c_str(),
                                                                            nullptr, 10))
                                  : std::random_device{}();
    game.device = std::make_unique<engine::DesktopDevice>(
        seed, engine::BrowserLanguage(),
        [] { return game.clockSource ? game.clockSource->GetClock().RealTime() : 0.0; });
    engine::SimulatedAdNetwork::Settings adSettings;
    adSettings.seed = seed;
    adSettings.ownThread = false;  // the page has one thread
    game.ads = std::make_unique<engine::SimulatedAdNetwork>(adSettings);
    game.tracedPrefs = std::make_unique<app::TracingPrefs>(game.prefs);
    game.tracedDevice = std::make_unique<app::TracingDevice>(*game.device);
    game.tracedAnalytics = std::make_unique<app::TracingAnalytics>(game.analytics);
    bool tracing = Query("trace").has_value();
    try {
        game.session = std::make_unique<app::GameSession>(
            content, *game.backend,
            app::SessionServices{game.tracedPrefs.get(), game.tracedDevice.get(),
                                 game.tracedAnalytics.get(), game.ads.get()},
            [tracing](engine::Scene& scene) {
                game.clockSource = &scene;
                if (tracing) game.trace = std::make_unique<app::TraceOutput>(scene.GetClock(), stdout);
            });
    } catch (const app::ContentError& e) {
        Fail(e.what());
        return 1;
    }
    game.backend->SetScreenAlwaysOn(game.device->ScreenAlwaysOn());
    emscripten_set_main_loop_arg(&Frame, &game, 0, false);
    return 0;
}
