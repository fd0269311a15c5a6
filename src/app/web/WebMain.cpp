// The browser build's entry point: the same session as the desktop's, on the web backend and the
// browser's services, stepped once per animation frame. The page's address may carry
// ?seed=N (fixed random choices), ?trace (the trace's JSON lines on the console), ?verbose
// (informational log lines too) and ?ads=offline|fail (the simulated network's mode), as the
// desktop's --seed, --trace, --verbose and --ads.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "app/ConsoleLog.h"
#include "app/ContentLoader.h"
#include "app/GameSession.h"
#include "app/TraceOutput.h"
#include "app/TracingAnalytics.h"
#include "app/TracingDevice.h"
#include "app/TracingPrefs.h"
#include "backends/web/WebBackend.h"
#include "engine/core/GameObject.h"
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

// Module.rollpaintWhere(role): where an interface object is on the page, [x, y] in CSS pixels,
// or null when it is not on screen; for a test that taps it as a player would.
EM_JS(void, rollpaint_install_where, (), {
    Module.rollpaintWhere = function(role) {
        var size = lengthBytesUTF8(role) + 1;
        var name = _malloc(size);
        stringToUTF8(role, name, size);
        var at = _malloc(8);
        var found = _rollpaint_where(name, at);
        var x = HEAPF32[at >> 2], y = HEAPF32[(at >> 2) + 1];
        _free(name);
        _free(at);
        if (!found) return null;
        var canvas = Module.canvas, box = canvas.getBoundingClientRect();
        var scale = canvas.width / box.width;
        return [box.left + x / scale, box.top + (canvas.height - y) / scale];
    };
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

WebGame page;

void Frame(void*) { page.session->GetEngine().Step(); }

}  // namespace

// The centre of the active interface object with this role, in drawable pixels with y up.
extern "C" EMSCRIPTEN_KEEPALIVE int rollpaint_where(const char* role, float* at) {
    if (!page.session) return 0;
    engine::GameObject* object = page.session->Built().Role(role);
    if (!object || !object->ActiveInHierarchy()) return 0;
    std::optional<engine::Vector2> centre = page.session->ScreenCentre(*object);
    if (!centre) return 0;
    at[0] = centre->x;
    at[1] = centre->y;
    return 1;
}

int main() {
    // Up before anything can log, so that start-up errors reach the trace too.
    if (Query("trace")) page.trace = std::make_unique<app::TraceOutput>(stdout);
    app::InstallLogSink(stderr, Query("verbose").has_value());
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

    page.backend = std::move(backend);
    std::optional<std::string> seedText = Query("seed");
    std::uint32_t seed =
        seedText ? static_cast<std::uint32_t>(std::strtoul(seedText->c_str(), nullptr, 10))
                 : std::random_device{}();
    page.device = std::make_unique<engine::DesktopDevice>(seed, engine::BrowserLanguage(), [] {
        return page.clockSource ? page.clockSource->GetClock().RealTime() : 0.0;
    });
    engine::SimulatedAdNetwork::Settings adSettings;
    adSettings.seed = seed;
    adSettings.mode = engine::SimulatedAdNetwork::ModeNamed(Query("ads").value_or("online"));
    adSettings.ownThread = false;  // the page has one thread
    page.ads = std::make_unique<engine::SimulatedAdNetwork>(adSettings);
    page.tracedPrefs = std::make_unique<app::TracingPrefs>(page.prefs);
    page.tracedDevice = std::make_unique<app::TracingDevice>(*page.device);
    page.tracedAnalytics = std::make_unique<app::TracingAnalytics>(page.analytics);
    try {
        page.session = std::make_unique<app::GameSession>(
            content, *page.backend,
            app::SessionServices{page.tracedPrefs.get(), page.tracedDevice.get(),
                                 page.tracedAnalytics.get(), page.ads.get(), page.ads.get()},
            [](engine::Scene& scene) {
                page.clockSource = &scene;
                if (page.trace) page.trace->Follow(scene.GetClock());
            });
    } catch (const app::ContentError& e) {
        Fail(e.what());
        return 1;
    }
    // The simulation runs on the game's clock, ahead of everything else in a frame.
    page.session->GetEngine().AddFrameHook(
        [] { page.ads->Advance(page.session->GetScene().GetClock().RealTime()); });
    page.backend->SetScreenAlwaysOn(page.device->ScreenAlwaysOn());
    rollpaint_install_where();
    emscripten_set_main_loop_arg(&Frame, nullptr, 0, false);
    return 0;
}
