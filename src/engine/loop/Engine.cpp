/*
 * Drives the scene one frame at a time, taking time and input from the backend and handing it a
 * built frame. Other threads reach the loop only through the current-engine pointer and the locked
 * queue, whose work Step runs on its own thread. The order within Step matters: input is in place
 * before components update, and destroyed objects are flushed before the frame is built.
 */
#include "engine/loop/Engine.h"

#include <atomic>

#include "engine/audio/Audio.h"
#include "engine/services/Trace.h"

namespace engine {
namespace {

// Read by services on their own threads.
std::atomic<Engine*> currentEngine{nullptr};

}  // namespace

Engine::Engine(Scene& scene, Backend& backend) : scene_(scene), backend_(backend) {
    currentEngine.store(this);
    scene_.MakeCurrent();
}

Engine::~Engine() {
    // Services take a null engine to mean "no loop, run it here"; a gone one must not stay current.
    Engine* self = this;
    // Clears the pointer only if it still names this engine, so one constructed later stays
    // current.
    currentEngine.compare_exchange_strong(self, nullptr);
}

Engine* Engine::Current() { return currentEngine.load(); }

void Engine::PostToMainThread(std::function<void()> f) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(f));
}

void Engine::DrainMainThreadQueue() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(queueMutex_);
        // Taking the whole batch lets the work run without the lock; a function that posts another
        // does not deadlock, and the new one waits for the next frame.
        work.swap(queue_);
    }
    for (auto& f : work) f();
}

void Engine::DispatchInput() {
    std::vector<InputEvent> events;
    // Injected events go ahead of the polled ones.
    events.swap(injected_);
    backend_.PollInput(events);
    Vector2 screen = backend_.ScreenSize();
    // Must precede the loop, or it would erase the keys pressed this frame.
    Input::BeginFrame();
    for (const InputEvent& e : events) {
        switch (e.type) {
        case InputEvent::Type::PointerDown: events_.PointerDown(e.position, screen); break;
        case InputEvent::Type::PointerMove: events_.PointerMove(e.position, e.delta); break;
        case InputEvent::Type::PointerUp: events_.PointerUp(e.position, screen); break;
        case InputEvent::Type::PointerHover: events_.PointerHover(e.position); break;
        case InputEvent::Type::KeyDown: Input::Press(e.key); break;
        case InputEvent::Type::Quit: quit_ = true; break;
        case InputEvent::Type::Pause: SetPaused(true); break;
        case InputEvent::Type::Resume: SetPaused(false); break;
        }
    }
}

void Engine::SetPaused(bool paused) {
    // Hooks run on a change only, so a repeated Pause is ignored.
    if (paused == paused_) return;
    paused_ = paused;
    Trace::Emit("pause", {{"paused", paused}});
    scene_.SetPaused(paused);
}

void Engine::Step() {
    scene_.MakeCurrent();
    std::int64_t nanos = backend_.NextFrame();
    // Paused, the game stands still: no time passes, nothing updates, runs or draws.
    scene_.GetClock().Advance(paused_ ? 0 : nanos);
    for (std::size_t i = 0; i < frameHooks_.size(); ++i) frameHooks_[i]();
    DrainMainThreadQueue();
    DispatchInput();
    // Checked after input, so a Resume can end the pause. That frame then runs in full, with its
    // clock advanced by 0.
    if (paused_) return;
    scene_.RunStarts();
    scene_.RunUpdates();
    scene_.RunRoutines();
    AudioSource::ReportStarted();
    scene_.FlushDestroyed();
    events_.UpdateLooks(backend_.ScreenSize());
    const Frame& frame =
        backend_.DrawsFrames()
            ? frames_.Build(scene_, backend_.ScreenSize(), backend_.Text(), events_.OverButton())
            : emptyFrame_;
    backend_.Render(frame);
    backend_.Present(frame);
}

void Engine::Run(long long maxFrames) {
    // Quit is tested between frames, so a frame in which it is requested still completes.
    for (long long frame = 0; !quit_ && (maxFrames <= 0 || frame < maxFrames); ++frame) Step();
}

}  // namespace engine
