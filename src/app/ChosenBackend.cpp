/*
 * Picks the window or the headless backend at run time; without ROLLPAINT_HAS_SDL the window half
 * is not compiled at all. backend_ owns whichever was chosen, and window_ is set only when that
 * object is a window, so the window-only calls test it first. StartLoading can bring in the window
 * module ahead of time, and Open then works out the window's options and creates it.
 */
#include "app/ChosenBackend.h"

#include <cstdlib>

#include "app/Paths.h"
#include "backends/headless/HeadlessBackend.h"
#include "engine/services/Log.h"
#ifdef ROLLPAINT_HAS_SDL
#include "app/WindowLoader.h"
#include "platform/desktop/ComposeTable.h"
#include "platform/desktop/WindowPlacementFile.h"
#endif

namespace app {

std::unique_ptr<ChosenBackend> ChosenBackend::Open(const Options& o,
                                                   [[maybe_unused]] std::string* error) {
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<ChosenBackend> chosen(new ChosenBackend());
#ifdef ROLLPAINT_HAS_SDL
    if (!o.headless) {
        backends::WindowOptions so;
        const bool driven = !o.script.empty() || o.autoplay > 0 || o.frames > 0;
        if (!driven) {
            chosen->placementFile_ = DefaultConfigDir(std::getenv) / "window.conf";
            std::string problem;
            so.remembered = engine::ReadWindowPlacement(chosen->placementFile_, &problem);
            if (!problem.empty())
                engine::Log::Error(problem + "; the window opens at its first size instead");
        }
        so.width = o.width;
        so.height = o.height;
        // The command line wins, then the remembered state, then false. In a driven run nothing
        // was read, so remembered is empty and the window is not fullscreen unless asked.
        so.fullscreen = o.fullscreen.value_or(so.remembered && so.remembered->fullscreen);
        so.shaderCacheDir = DefaultCacheDir(std::getenv) / "shaders";
        auto sdl = OpenWindow(ExecutablePath(), so, error);
        // A wanted window that cannot be opened ends the call here; the headless backend below
        // does not stand in for it.
        if (!sdl) return nullptr;
        // Taken before the move, which leaves sdl null.
        chosen->window_ = sdl.get();
        chosen->backend_ = std::move(sdl);
    }
#else
    if (!o.headless) engine::Log::Info("built without a window backend; running headless");
#endif
    if (!chosen->backend_) chosen->backend_ = std::make_unique<backends::HeadlessBackend>();
    return chosen;
}

std::future<void> ChosenBackend::StartLoading([[maybe_unused]] const Options& o) {
#ifdef ROLLPAINT_HAS_SDL
    if (!o.headless) {
        // Runs on the calling thread, before the worker below exists.
        engine::UseEmptyComposeTable();
        // A future from std::async waits for its worker when destroyed, so the caller has to keep
        // it, or this call blocks until the module is loaded.
        return std::async(std::launch::async, [] { PreloadWindowModule(ExecutablePath()); });
    }
#endif
    std::promise<void> none;
    none.set_value();
    return none.get_future();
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

void ChosenBackend::RememberWindow() {
#ifdef ROLLPAINT_HAS_SDL
    std::string problem;
    if (window_ && !placementFile_.empty() &&
        !engine::WriteWindowPlacement(placementFile_, window_->Placement(), &problem)) {
        engine::Log::Error("the window's place is not kept for the next run: " + problem);
    }
#endif
}

bool ChosenBackend::PressVirtualPadButton([[maybe_unused]] const std::string& button) {
#ifdef ROLLPAINT_HAS_SDL
    if (window_) return window_->PressVirtualPadButton(button);
#endif
    return false;
}

}  // namespace app
