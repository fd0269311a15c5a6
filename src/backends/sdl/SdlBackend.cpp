#include "backends/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <thread>

#include "backends/gles/GlRenderer.h"
#include "backends/sdl/Mixer.h"
#include "backends/sdl/Screenshot.h"
#include "backends/sdl/SdlInput.h"
#include "backends/sdl/TextCache.h"
#include "backends/sdl/WindowPlace.h"
#include "engine/services/Log.h"

namespace backends {
namespace {

constexpr std::int64_t kNominalFrameNanos = 16'666'667;
constexpr int kVsyncProbeFrames = 10;
constexpr int kAwayWaitMs = 100;

}  // namespace

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    WindowOptions options;
    engine::Vector2 drawable{1, 1};
    engine::Vector2 lastSize{1, 1};  // of the last frame drawn
    // Where the window last stood while neither fullscreen nor minimised.
    ScreenRect windowed;

    std::unique_ptr<GlRenderer> renderer;
    // The renderer's warm-up, on a worker that holds the GL context until it is done; the
    // context comes back to this thread before anything else here uses GL (see TakeContext).
    std::future<void> warming;
    std::unique_ptr<TextCache> text;
    // The last frame drawn, for screenshots: the caller keeps it until its next Render, so
    // nothing is copied each frame for a screenshot that is seldom asked for.
    const engine::Frame* frame = nullptr;
    std::vector<UiQuad> quads;
    InputTranslator input;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    // The virtual gamepad scripts press, once attached, and its buttons to release after the
    // next event pump has seen them down.
    SDL_Joystick* virtualPad = nullptr;
    std::vector<SDL_GameControllerButton> padReleases;

    std::unique_ptr<Mixer> mixer;
    bool lateStartDone = false;
    bool presentedOnce = false;
    bool away = false;
    // The pointing hand over buttons; made the first time it shows.
    SDL_Cursor* handCursor = nullptr;
    bool handShown = false;

    // Pacing.
    std::uint64_t counterHz = 1;
    std::uint64_t lastFrame = 0;
    int targetFps = 60;
    bool vsync = false;
    bool vsyncWorks = true;
    int refreshRate = 0;
    int probeFrames = 0;
    std::uint64_t probeStart = 0;

    ~Impl() {
        TakeContext();
        mixer.reset();
        for (auto& [id, controller] : controllers) SDL_GameControllerClose(controller);
        if (virtualPad) SDL_JoystickClose(virtualPad);
        text.reset();
        renderer.reset();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (handCursor) SDL_FreeCursor(handCursor);
        SDL_Quit();
    }

    // Hands the context to a worker for the renderer's warm-up, so the first frame is built
    // meanwhile.
    void StartWarmUp() {
        SDL_GL_MakeCurrent(window, nullptr);
        warming = std::async(std::launch::async, [this] {
            if (SDL_GL_MakeCurrent(window, context) != 0) return;
            renderer->WarmUp();
            SDL_GL_MakeCurrent(window, nullptr);
        });
    }

    // The context current on this thread again, with the pacing asked for meanwhile applied.
    void TakeContext() {
        if (!warming.valid()) return;
        warming.get();
        SDL_GL_MakeCurrent(window, context);
        ApplyPacing();
    }

    // Sets the swap interval for targetFps; needs the context current on this thread.
    void ApplyPacing() {
        if (targetFps <= 0) {
            SDL_GL_SetSwapInterval(0);
            vsync = false;
            return;
        }
        // Adaptive vsync first (a late frame tears instead of waiting a whole refresh), then
        // plain.
        vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window);
        refreshRate =
            display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        vsyncWorks = true;
        probeFrames = 0;
    }

    void ShowHand(bool hand) {
        if (hand == handShown) return;
        if (hand && !handCursor) handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        if (hand && !handCursor) return;
        handShown = hand;
        SDL_SetCursor(hand ? handCursor : SDL_GetDefaultCursor());
    }

    void NoteWindowedPlace() {
        if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.width, &windowed.height);
    }

    void UpdateSizes() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        SDL_GetWindowSize(window, &ww, &wh);
        drawable = {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
        input.SetSizes({static_cast<float>(ww), static_cast<float>(wh)}, drawable);
    }

    // Sound and controllers are not needed for the first frame; they start right after it.
    void LateStart() {
        lateStartDone = true;
        if (options.audio) {
            std::string info;
            mixer = Mixer::Open(&info);
            if (mixer) mixer->SetPaused(away);
            engine::Log::Info(info);
        }
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            engine::Log::Info(std::string("no game controller support (") + SDL_GetError() + ")");
    }

    void OpenController(int deviceIndex) {
        if (!SDL_IsGameController(deviceIndex)) return;
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (controllers.count(id)) {
            SDL_GameControllerClose(controller);
            return;
        }
        controllers[id] = controller;
    }

    // A virtual device of the controller type gets SDL's standard mapping: joystick button i is
    // controller button i.
    bool AttachVirtualPad() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            engine::Log::Error(std::string("no virtual gamepad: ") + SDL_GetError());
            return false;
        }
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Rollpaint virtual gamepad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        virtualPad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (!virtualPad) {
            engine::Log::Error(std::string("no virtual gamepad: ") + SDL_GetError());
            return false;
        }
        // Opened now rather than on its device event, so the first press already counts.
        OpenController(index);
        return true;
    }

    void CloseController(SDL_JoystickID id) {
        auto it = controllers.find(id);
        if (it == controllers.end()) return;
        SDL_GameControllerClose(it->second);
        controllers.erase(it);
    }

    // Hidden or unfocused: the sound device stops and frames wait for events instead of running.
    void SetAway(bool isAway) {
        away = isAway;
        if (mixer) mixer->SetPaused(isAway);
    }

    static std::vector<DisplayArea> Displays() {
        std::vector<DisplayArea> displays;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
            SDL_Rect b{}, u{};
            if (SDL_GetDisplayBounds(i, &b) != 0) continue;
            if (SDL_GetDisplayUsableBounds(i, &u) != 0) u = b;
            displays.push_back({{b.x, b.y, b.w, b.h}, {u.x, u.y, u.w, u.h}});
        }
        return displays;
    }

    bool SleepCapNeeded() const {
        if (targetFps <= 0) return false;
        if (!vsync || !vsyncWorks) return true;
        // A display faster than the target still needs the cap.
        return refreshRate > 0 && refreshRate > targetFps + targetFps / 10;
    }
};

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const WindowOptions& options, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message + "; run with --headless to play without a window";
        return nullptr;
    };
    // SIGINT and SIGTERM belong to the app; SDL's own handlers would take them over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game's setting decides whether the screen stays on, not SDL's default.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The fonts and the icons (read where an earlier start kept them, else looked up or drawn)
    // need no window; they come up on workers while the display and GL do.
    auto text = std::make_unique<TextCache>(options.shaderCacheDir);
    text->Prefetch();
    auto icons = std::async(std::launch::async, &GlRenderer::Icons, options.shaderCacheDir);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(std::string("no display (") + SDL_GetError() + ")");
    auto impl = std::make_unique<Impl>();
    // Without a display SDL falls back to drivers that show nothing; only take those when
    // asked for by name (SDL_VIDEODRIVER=offscreen renders without any display, for tools).
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if (!std::getenv("SDL_VIDEODRIVER") &&
        (driverName == "offscreen" || driverName == "dummy" || driverName == "evdev")) {
        return fail("no display (SDL found only its " + driverName + " video driver)");
    }
    impl->options = options;
    impl->counterHz = SDL_GetPerformanceFrequency();

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Multisampling, where used, happens offscreen; the window itself never has it.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string placeNote;
    impl->windowed = PlaceWindow(options, Impl::Displays(), &placeNote);
    if (!placeNote.empty()) engine::Log::Error(placeNote);
    const ScreenRect& at = impl->windowed;
    impl->window = SDL_CreateWindow(options.title.c_str(), at.x, at.y, at.width, at.height, flags);
    if (!impl->window) return fail(std::string("cannot open a window (") + SDL_GetError() + ")");
    impl->NoteWindowedPlace();
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context)
        return fail(std::string("no OpenGL ES 3.0 context (") + SDL_GetError() + ")");
    SDL_GL_MakeCurrent(impl->window, impl->context);

    impl->renderer = std::make_unique<GlRenderer>();
    std::string glError;
    auto loader = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    if (!impl->renderer->Init(options.samples, loader, std::move(icons), options.shaderCacheDir,
                              &glError))
        return fail("OpenGL ES 3.0 set-up failed: " + glError);
    impl->text = std::move(text);
    impl->UpdateSizes();

    impl->targetFps = 60;
    impl->ApplyPacing();
    impl->StartWarmUp();
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

void SdlBackend::SetTargetFrameRate(int fps) {
    Impl& s = *impl_;
    s.targetFps = fps;
    // While the warm-up holds the context, the pacing waits for the context to come back.
    if (!s.warming.valid()) s.ApplyPacing();
}

void SdlBackend::SetScreenAlwaysOn(bool on) {
    if (on) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlBackend::ToggleFullscreen() {
    Impl& s = *impl_;
    bool full = Fullscreen();
    SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
        // Back where it was: SDL may still hold the screen's size until the window manager
        // answers, and without one it never does.
        const ScreenRect w = s.windowed;
        SDL_SetWindowSize(s.window, w.width, w.height);
        SDL_SetWindowPosition(s.window, w.x, w.y);
    }
    s.UpdateSizes();
}

bool SdlBackend::Fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

engine::WindowPlacement SdlBackend::Placement() const {
    const ScreenRect& w = impl_->windowed;
    return {w.x, w.y, w.width, w.height, Fullscreen()};
}

std::string SdlBackend::Description() const {
    impl_->TakeContext();
    return impl_->renderer->Description();
}

bool SdlBackend::RendererSettled() const { return impl_->renderer->DrawKindProgramsInUse(); }

bool SdlBackend::SaveScreenshot(const std::string& pngPath, std::string* error) {
    if (!impl_->frame) {
        if (error) *error = "no frame presented yet";
        return false;
    }
    Pixels pixels;
    Impl& s = *impl_;
    s.UpdateSizes();
    bool sameSize = s.drawable == s.lastSize;
    if (!s.renderer->Capture(*s.frame, s.quads, static_cast<int>(s.lastSize.x),
                             static_cast<int>(s.lastSize.y), sameSize, pixels)) {
        if (error) *error = "cannot read the frame back";
        return false;
    }
    return WritePng(pngPath, pixels, error);
}

bool SdlBackend::PressVirtualPadButton(const std::string& button) {
    Impl& s = *impl_;
    SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return false;
    if (!s.virtualPad && !s.AttachVirtualPad()) return false;
    SDL_JoystickSetVirtualButton(s.virtualPad, b, SDL_PRESSED);
    s.padReleases.push_back(b);
    return true;
}

std::int64_t SdlBackend::NextFrame() {
    Impl& s = *impl_;
    std::uint64_t now = SDL_GetPerformanceCounter();
    if (s.lastFrame == 0) {
        s.lastFrame = now;
        return kNominalFrameNanos;
    }
    if (s.away) {
        // Nothing is drawn while away; wake for the event that brings the window back, and now
        // and then for a quit signal.
        SDL_WaitEventTimeout(nullptr, kAwayWaitMs);
        now = SDL_GetPerformanceCounter();
    } else if (s.targetFps > 0 && s.vsync && s.vsyncWorks && !s.SleepCapNeeded()) {
        // Vsync is claimed; some drivers (virtual displays) accept it and never wait. Watch the
        // first frames and fall back to sleeping if they come much faster than the refresh.
        if (s.probeFrames == 0) s.probeStart = now;
        if (++s.probeFrames > kVsyncProbeFrames) {
            double seconds =
                static_cast<double>(now - s.probeStart) / static_cast<double>(s.counterHz);
            double expected =
                kVsyncProbeFrames / static_cast<double>(s.refreshRate > 0 ? s.refreshRate : 60);
            if (seconds < expected * 0.7) s.vsyncWorks = false;
            s.probeFrames = 0;
        }
    }
    if (!s.away && s.SleepCapNeeded()) {
        std::uint64_t due = s.lastFrame + s.counterHz / static_cast<std::uint64_t>(s.targetFps);
        if (now < due) {
            // One sleep to the due time (an absolute monotonic-clock sleep, exact to tens of
            // microseconds) rather than spinning through the last millisecond.
            auto wait = std::chrono::nanoseconds(static_cast<std::int64_t>(
                static_cast<double>(due - now) * 1e9 / static_cast<double>(s.counterHz)));
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + wait);
            now = SDL_GetPerformanceCounter();
        }
    }
    auto nanos = static_cast<std::int64_t>(static_cast<double>(now - s.lastFrame) * 1e9 /
                                           static_cast<double>(s.counterHz));
    s.lastFrame = now;
    return std::max<std::int64_t>(nanos, 0);
}

void SdlBackend::PollInput(std::vector<engine::InputEvent>& events) {
    Impl& s = *impl_;
    s.UpdateSizes();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (s.input.Translate(event, events)) {
        case InputTranslator::Action::None: break;
        case InputTranslator::Action::ToggleFullscreen: ToggleFullscreen(); break;
        case InputTranslator::Action::OpenController: s.OpenController(event.cdevice.which); break;
        case InputTranslator::Action::CloseController:
            s.CloseController(event.cdevice.which);
            break;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            s.UpdateSizes();
        if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_MOVED ||
                                              event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            s.NoteWindowedPlace();
    }
    s.input.EndFrame(events);
    for (SDL_GameControllerButton b : s.padReleases)
        SDL_JoystickSetVirtualButton(s.virtualPad, b, SDL_RELEASED);
    s.padReleases.clear();
    for (const engine::InputEvent& e : events) {
        if (e.type == engine::InputEvent::Type::Pause || e.type == engine::InputEvent::Type::Resume)
            s.SetAway(e.type == engine::InputEvent::Type::Pause);
    }
}

engine::Vector2 SdlBackend::ScreenSize() const { return impl_->drawable; }

engine::TextMeasurer& SdlBackend::Text() { return *impl_->text; }

void SdlBackend::Render(const engine::Frame& frame) {
    Impl& s = *impl_;
    s.frame = &frame;
    BuildUiQuads(frame, *s.text, s.quads);
    // Before the context is needed: the first frame's warm-up may hold it still.
    s.renderer->Prepare(frame);
    s.TakeContext();
    s.renderer->DrawFrame(frame, s.quads, static_cast<int>(frame.screen.x),
                          static_cast<int>(frame.screen.y));
    s.lastSize = frame.screen;
    s.text->EndFrame();
    s.ShowHand(frame.handCursor);
}

void SdlBackend::Present(const engine::Frame& frame) {
    Impl& s = *impl_;
    s.renderer->BlitToWindow();
    SDL_GL_SwapWindow(s.window);
    if (!s.presentedOnce) {
        s.presentedOnce = true;
#ifdef __GLIBC__
        // Shader compilation and font loading leave a lot of freed heap behind; give it back.
        malloc_trim(0);
#endif
    } else if (!s.lateStartDone) {
        s.LateStart();
    }
    if (s.mixer) s.mixer->Update(frame.voices);
}

}  // namespace backends
