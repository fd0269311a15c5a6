#include "app/ChosenBackend.h"

#include <cstdlib>

#include "app/Paths.h"
#include "backends/headless/HeadlessBackend.h"
#include "engine/services/Log.h"
#ifdef ROLLPAINT_HAS_SDL
#include "app/WindowLoader.h"
#endif

namespace app {

std::unique_ptr<ChosenBackend> ChosenBackend::Open(const Options& o,
                                                   [[maybe_unused]] std::string* error) {
    std::unique_ptr<ChosenBackend> chosen(new ChosenBackend());
#ifdef ROLLPAINT_HAS_SDL
    if (!o.headless) {
        backends::WindowOptions so;
        so.width = o.width;
        so.height = o.height;
        so.fullscreen = o.fullscreen;
        so.shaderCacheDir = DefaultCacheDir(std::getenv) / "shaders";
        auto sdl = OpenWindow(ExecutablePath(), so, error);
        if (!sdl) return nullptr;
        chosen->window_ = sdl.get();
        chosen->backend_ = std::move(sdl);
    }
#else
    if (!o.headless) engine::Log::Info("built without a window backend; running headless");
#endif
    if (!chosen->backend_) chosen->backend_ = std::make_unique<backends::HeadlessBackend>();
    return chosen;
}

ChosenBackend::~ChosenBackend() = default;

void ChosenBackend::ApplyDeviceSettings([[maybe_unused]] int targetFps,
                                        [[maybe_unused]] bool screenAlwaysOn) {
#ifdef ROLLPAINT_HAS_SDL
    if (!window_) return;
    window_->SetTargetFrameRate(targetFps);
    window_->SetScreenAlwaysOn(screenAlwaysOn);
#endif
}

void ChosenBackend::SaveScreenshot([[maybe_unused]] const std::string& pngPath) {
#ifdef ROLLPAINT_HAS_SDL
    std::string error;
    if (window_ && !window_->SaveScreenshot(pngPath, &error))
        engine::Log::Error("no screenshot: " + error);
#endif
}

bool ChosenBackend::PressVirtualPadButton([[maybe_unused]] const std::string& button) {
#ifdef ROLLPAINT_HAS_SDL
    if (window_) return window_->PressVirtualPadButton(button);
#endif
    return false;
}

}  // namespace app
