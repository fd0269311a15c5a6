/*
 * Runs the engine in a browser page: a WebGL 2 context on a canvas, page events turned into engine
 * input, and a picture and sound for each frame. Create makes the context current, sets up the
 * renderer on it, then registers callbacks that hold a raw pointer to Impl; the destructor
 * unregisters them first. Input callbacks queue events in the shared PageInput, which PollInput
 * drains after refreshing the canvas size. Render draws the frame, and Present copies it to the
 * canvas and hands its voices to the audio.
 */
#include "backends/web/WebBackend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <future>

#include "backends/gles/GlRenderer.h"
#include "backends/web/BrowserText.h"
#include "backends/web/PageInput.h"
#include "backends/web/WebAudio.h"

namespace backends {
namespace {

// One frame at 60 Hz, given for the first frame, which has no earlier time to measure from.
constexpr std::int64_t kNominalFrameNanos = 16'666'667;
// A longer gap (a hidden tab, a stalled page) counts as this much, so nothing jumps ahead.
constexpr std::int64_t kMaxFrameNanos = 250'000'000;

// clang-format off
EM_JS(void, rollpaint_first_frame, (), {
    Module.rollpaintFirstFrame = performance.now();
    if (Module.onFirstFrame) Module.onFirstFrame();
});

// Holds the screen awake (Screen Wake Lock) while on; the browser drops the lock whenever the
// page is hidden. Quietly does nothing where the API is missing.
EM_JS(void, rollpaint_wake_lock, (int on), {
    var page = Module.rollpaintPage || (Module.rollpaintPage = {});
    if (!on) {
        // Release is asynchronous, so the reference is cleared at once and a later request need
        // not wait for it.
        if (page.wakeLock) page.wakeLock.release().catch(function() {});
        page.wakeLock = null;
        return;
    }
    if (!navigator.wakeLock || page.wakeLock || document.visibilityState !== "visible") return;
    navigator.wakeLock.request("screen").then(function(lock) {
        page.wakeLock = lock;
        // The browser can release the lock by itself; forgetting it lets the next request through.
        // The comparison keeps an old lock's late event from clearing a newer one.
        lock.addEventListener("release", function() { if (page.wakeLock === lock) page.wakeLock = null; });
    }).catch(function() {});
});
// clang-format on

bool KeyOf(const EmscriptenKeyboardEvent& e, engine::Key& key) {
    // The code names a key's place on the keyboard, not the letter it types, so the W, A, S and D
    // places give directions under other layouts too.
    std::string code = e.code;
    using engine::Key;
    if (code == "ArrowRight" || code == "KeyD")
        key = Key::Right;
    else if (code == "ArrowLeft" || code == "KeyA")
        key = Key::Left;
    else if (code == "ArrowUp" || code == "KeyW")
        key = Key::Up;
    else if (code == "ArrowDown" || code == "KeyS")
        key = Key::Down;
    else if (code == "Enter" || code == "NumpadEnter" || code == "Space")
        key = Key::Confirm;
    else if (code == "Escape" || code == "Backspace")
        key = Key::Back;
    else
        return false;
    return true;
}

}  // namespace

// Shared by the frame methods and the browser callbacks, which get its address as their user data,
// so the object must stay in place while they are registered.
struct WebBackend::Impl {
    std::string canvas;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    engine::Vector2 drawable{1, 1};
    // Zero until NextFrame has run once.
    double lastFrameMs = 0;
    bool presentedOnce = false;
    // What was last asked for, not whether a lock is held; OnVisibility needs it to ask again.
    bool screenOn = false;

    std::unique_ptr<GlRenderer> renderer;
    BrowserText text;
    std::vector<UiQuad> quads;
    PageInput input;
    WebAudio audio;

    // The canvas's backing store follows its CSS box at the screen's pixel density.
    void UpdateSizes() {
        double cssWidth = 1, cssHeight = 1;
        emscripten_get_element_css_size(canvas.c_str(), &cssWidth, &cssHeight);
        double ratio = emscripten_get_device_pixel_ratio();
        // A CSS width of 411.4 at ratio 2.625 is 1079.925, rounded to 1080. A canvas with no area
        // still gets one pixel each way.
        int width = std::max(1, static_cast<int>(std::lround(cssWidth * ratio)));
        int height = std::max(1, static_cast<int>(std::lround(cssHeight * ratio)));
        // Setting a canvas's size clears it even when the numbers are the same, so it is done only
        // on a change.
        if (width != static_cast<int>(drawable.x) || height != static_cast<int>(drawable.y))
            emscripten_set_canvas_element_size(canvas.c_str(), width, height);
        drawable = {static_cast<float>(width), static_cast<float>(height)};
        // The scale comes from the rounded width, so pointer positions match the real pixels; the
        // lower bound avoids dividing by zero.
        input.SetGeometry(static_cast<float>(width / std::max(cssWidth, 1.0)),
                          static_cast<float>(cssHeight));
    }

    static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
        PageInput& in = static_cast<Impl*>(self)->input;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The event also lists fingers that did nothing this time.
            if (!t.isChanged) continue;
            auto x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
            // A cancelled touch ends up in the last branch with a lifted one; otherwise PageInput
            // would go on following it and refuse later pointers.
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
                in.Down(t.identifier, x, y);
            else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
                in.Move(t.identifier, x, y);
            else
                in.Up(t.identifier, x, y);
        }
        // Handled here: no scrolling, zooming or mouse events made up from the touch.
        return EM_TRUE;
    }

    static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
        // Move events report button 0 as well, so they pass.
        if (e->button != 0) return EM_FALSE;
        Impl& s = *static_cast<Impl*>(self);
        auto x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
        // Differs from PageInput's -1 for no pointer, so moves with no button held match nothing
        // and are dropped.
        constexpr int kMouse = -2;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
            s.input.Down(kMouse, x, y);
        else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
            s.input.Move(kMouse, x, y);
        else
            s.input.Up(kMouse, x, y);
        return EM_TRUE;
    }

    static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* self) {
        engine::Key key;
        // A held key counts once. KeyOf leaves key unset when it returns false, and the browser
        // then keeps that key for itself.
        if (e->repeat || !KeyOf(*e, key)) return EM_FALSE;
        static_cast<Impl*>(self)->input.Key(key);
        // Stops the browser's own action, such as scrolling on an arrow or Space.
        return EM_TRUE;
    }

    static EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        Impl& s = *static_cast<Impl*>(self);
        s.input.Visibility(!e->hidden);
        // The browser drops the wake lock while hidden; take it again on return.
        if (!e->hidden && s.screenOn) rollpaint_wake_lock(1);
        return EM_FALSE;
    }
};

WebBackend::WebBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The callbacks go first because they point into Impl. The renderer goes before the context, so
// its destructor still has one.
WebBackend::~WebBackend() {
    Impl& s = *impl_;
    const char* c = s.canvas.c_str();
    emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(c, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    s.renderer.reset();
    if (s.context) emscripten_webgl_destroy_context(s.context);
}

// Returns nullptr, with a message if error is given, when WebGL 2 or the renderer cannot be set
// up. Both failures return before any callback is registered, so none is left pointing at a freed
// Impl.
std::unique_ptr<WebBackend> WebBackend::Create(const std::string& canvasSelector,
                                               std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->canvas = canvasSelector;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // An opaque canvas keeps the page behind it from showing through.
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    // Multisampling costs a software rasteriser four times the fill; the renderer decides.
    attributes.antialias = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_LOW_POWER;
    impl->context = emscripten_webgl_create_context(canvasSelector.c_str(), &attributes);
    // A valid handle is above zero; failures come back as zero or less.
    if (impl->context <= 0) {
        if (error) *error = "this browser gives the page no WebGL 2";
        return nullptr;
    }
    // GL calls go to the current context, so this must come before the renderer's Init.
    emscripten_webgl_make_context_current(impl->context);

    std::promise<std::vector<std::uint8_t>> icons;
    // The value is set before Init receives the future, so waiting on it returns at once.
    icons.set_value(GlRenderer::Icons({}));
    impl->renderer = std::make_unique<GlRenderer>();
    std::string glError;
    auto loader = [](const char* name) { return emscripten_webgl_get_proc_address(name); };
    // WebGL has no program binaries: the browser keeps its own shader cache.
    if (!impl->renderer->Init(0, loader, icons.get_future(), {}, &glError)) {
        if (error) *error = "WebGL 2 set-up failed: " + glError;
        return nullptr;
    }
    // Gives the input its geometry before the first event can arrive.
    impl->UpdateSizes();

    // The pointer outlives the move at the end, which passes on ownership but leaves the object
    // where it is.
    Impl* self = impl.get();
    const char* c = canvasSelector.c_str();
    emscripten_set_touchstart_callback(c, self, EM_TRUE, &Impl::OnTouch);
    emscripten_set_touchmove_callback(c, self, EM_TRUE, &Impl::OnTouch);
    emscripten_set_touchend_callback(c, self, EM_TRUE, &Impl::OnTouch);
    emscripten_set_touchcancel_callback(c, self, EM_TRUE, &Impl::OnTouch);
    emscripten_set_mousedown_callback(c, self, EM_TRUE, &Impl::OnMouse);
    emscripten_set_mousemove_callback(c, self, EM_TRUE, &Impl::OnMouse);
    emscripten_set_mouseup_callback(c, self, EM_TRUE, &Impl::OnMouse);
    // Listening on the window means the canvas needs no keyboard focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_TRUE, &Impl::OnKey);
    emscripten_set_visibilitychange_callback(self, EM_TRUE, &Impl::OnVisibility);
    return std::unique_ptr<WebBackend>(new WebBackend(std::move(impl)));
}

void WebBackend::SetScreenAlwaysOn(bool on) {
    // Recorded before the request, which does nothing on a hidden page; OnVisibility repeats it
    // when the page shows.
    impl_->screenOn = on;
    rollpaint_wake_lock(on ? 1 : 0);
}

// Nanoseconds since the previous call: a gap of 20 ms gives 20,000,000, and one of 3 s is held to
// 250,000,000.
std::int64_t WebBackend::NextFrame() {
    Impl& s = *impl_;
    double now = emscripten_get_now();
    if (s.lastFrameMs == 0) {
        s.lastFrameMs = now;
        return kNominalFrameNanos;
    }
    auto nanos = static_cast<std::int64_t>((now - s.lastFrameMs) * 1e6);
    s.lastFrameMs = now;
    return std::clamp<std::int64_t>(nanos, 0, kMaxFrameNanos);
}

void WebBackend::PollInput(std::vector<engine::InputEvent>& events) {
    // Sizes change only here once running, so ScreenSize holds steady until the next poll. Queued
    // positions were already converted under the geometry in force when their events came.
    impl_->UpdateSizes();
    impl_->input.Drain(events);
}

engine::Vector2 WebBackend::ScreenSize() const { return impl_->drawable; }

// The same object supplies Render's text images, so layout and drawing use the same fonts.
engine::TextMeasurer& WebBackend::Text() { return impl_->text; }

void WebBackend::Render(const engine::Frame& frame) {
    Impl& s = *impl_;
    BuildUiQuads(frame, s.text, s.quads);
    s.renderer->DrawFrame(frame, s.quads, static_cast<int>(frame.screen.x),
                          static_cast<int>(frame.screen.y));
    // Comes after drawing because it frees text images. One last used at count 10 is dropped when
    // the count reaches 131.
    s.text.EndFrame();
}

void WebBackend::Present(const engine::Frame& frame) {
    Impl& s = *impl_;
    // The browser shows the canvas when the animation frame's callback returns.
    s.renderer->BlitToWindow();
    // The page's first-frame hook runs once, after a picture has reached the canvas.
    if (!s.presentedOnce) {
        s.presentedOnce = true;
        rollpaint_first_frame();
    }
    s.audio.Update(frame.voices);
}

}  // namespace backends
