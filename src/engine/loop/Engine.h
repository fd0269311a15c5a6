#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/loop/Backend.h"
#include "engine/render/FrameBuilder.h"
#include "engine/ui/Ui.h"

namespace engine {

// The frame loop: clock, hand-overs from other threads, input, starts, updates, routines,
// end-of-frame destruction, render, present — in that order, once per Step.
class Engine {
public:
    Engine(Scene& scene, Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine, for services that post work to the main thread; nullptr once it is
    // destroyed. Safe from any thread.
    static Engine* Current();

    Scene& GetScene() { return scene_; }

    // Runs one frame.
    void Step();
    // Runs frames until Quit is asked for, or until maxFrames frames (when positive).
    void Run(long long maxFrames = 0);

    // Runs f on the main thread at the start of the next frame. Safe from any thread.
    void PostToMainThread(std::function<void()> f);
    // Runs f every frame right after the clock advances, before hand-overs and input; for
    // scripted input and services that follow the engine's clock.
    void AddFrameHook(std::function<void()> f) { frameHooks_.push_back(std::move(f)); }
    // Input that arrives with the next frame's input, as if the backend had delivered it.
    void InjectInput(const InputEvent& event) { injected_.push_back(event); }

    void Quit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }
    // Between a Pause input and the next Resume.
    bool Paused() const { return paused_; }
    // Whether the mouse is over a button that can be clicked, as of the last frame.
    bool OverButton() const { return events_.OverButton(); }

private:
    void DispatchInput();
    // Runs the pause hooks once per change; a second pause (a focus loss after a minimise) or
    // resume changes nothing.
    void SetPaused(bool paused);
    void DrainMainThreadQueue();

    Scene& scene_;
    Backend& backend_;
    EventSystem events_;
    FrameBuilder frames_;
    Frame emptyFrame_;
    std::vector<std::function<void()>> frameHooks_;
    std::vector<InputEvent> injected_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
    bool quit_ = false;
    bool paused_ = false;
};

}  // namespace engine
