#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Coroutine.h"

namespace engine {

class Clock;
class Scene;

// Awaitables a routine may co_await. Each names the time stream it waits in.
struct NextFrame {};
struct WaitForSeconds {
    float seconds;  // scaled game time
};
struct WaitForSecondsRealtime {
    float seconds;  // real time, unaffected by the time scale
};

// A routine: a coroutine that runs a step per resume, owned by exactly one RoutineRunner.
// Write routines as functions returning Routine that take their parameters by value.
class Routine {
public:
    enum class WaitKind { None, NextFrame, Scaled, Realtime };

    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        double waitUntil = 0;         // clock reading at which the wait is over
        std::uint64_t waitFrame = 0;  // a wait never ends in the frame it began

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForSeconds wait);
        std::suspend_always await_transform(WaitForSecondsRealtime wait);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Done() const { return !handle_ || handle_.done(); }
    // Whether the wait it is suspended in is over at this clock reading.
    bool Ready(const Clock& clock) const;
    // The frame itself, to resume without touching this object (which may move meanwhile).
    std::coroutine_handle<> Frame() const { return handle_; }

private:
    Handle handle_;
};

using RoutineId = std::uint64_t;

// The routines of one component. Destroying the runner destroys every routine frame it holds.
class RoutineRunner {
public:
    RoutineRunner() = default;
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Takes ownership and runs the first step at once, up to its first co_await.
    RoutineId Start(Routine routine);
    // Marks one routine stopped; it is never resumed again. Safe from inside any routine.
    void Stop(RoutineId id);
    void StopAll();
    bool IsRunning(RoutineId id) const;
    std::size_t RunningCount() const;
    // Resumes every routine whose wait is over, then destroys finished and stopped frames.
    void ResumeDue(const Clock& clock);
    // Destroys every routine frame now. Never call while Busy().
    void Clear();
    // True while one of this runner's routines is executing.
    bool Busy() const { return depth_ > 0; }

private:
    struct Entry {
        RoutineId id;
        Routine routine;
        bool stopped = false;
    };
    void Sweep();
    void Run(std::size_t index);

    std::vector<Entry> entries_;
    Scene* scene_ = nullptr;  // where this runner is registered, once it has run a routine
    int depth_ = 0;
};

}  // namespace engine
