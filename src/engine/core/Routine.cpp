/*
 * Runs coroutines in steps for a RoutineRunner. A co_await records in the promise what the routine
 * waits for, and Ready later checks that record against the clock. Start runs the first step
 * itself; ResumeDue runs the later ones. Stopping or finishing only makes an entry dead, and its
 * frame is freed in Sweep or Clear, outside any step of that runner.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

// Ids count up from 1 across all runners, so 0 is not handed out.
RoutineId NextRoutineId() {
    static RoutineId next = 1;
    return next++;
}

}  // namespace

// Returning normally sends the coroutine to its final suspend, so a routine that threw counts as
// Done and is swept like one that finished.
void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown exception");
    }
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    waitKind = WaitKind::NextFrame;
    waitFrame = Scene::Current().GetClock().Frame();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds wait) {
    const Clock& clock = Scene::Current().GetClock();
    waitKind = WaitKind::Scaled;
    waitFrame = clock.Frame();
    // At time 10.0 a wait of 0.5 gives 10.5; a zero or negative wait still lasts until the next
    // frame because of waitFrame.
    waitUntil = clock.Time() + wait.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime wait) {
    const Clock& clock = Scene::Current().GetClock();
    waitKind = WaitKind::Realtime;
    waitFrame = clock.Frame();
    waitUntil = clock.RealTime() + wait.seconds;
    return {};
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

bool Routine::Ready(const Clock& clock) const {
    if (Done()) return false;
    const promise_type& p = handle_.promise();
    // A wait begun in frame 5 can end in frame 6 at the earliest, whatever its kind.
    if (clock.Frame() <= p.waitFrame) return false;
    switch (p.waitKind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::Scaled: return Reached(clock.Time(), p.waitUntil);
    case WaitKind::Realtime: return Reached(clock.RealTime(), p.waitUntil);
    }
    return false;
}

RoutineRunner::~RoutineRunner() {
    if (scene_) scene_->Unregister(this);
}

RoutineId RoutineRunner::Start(Routine routine) {
    // The runner joins whichever scene is current at its first Start and stays with that one.
    if (!scene_) {
        scene_ = &Scene::Current();
        scene_->Register(this);
    }
    RoutineId id = NextRoutineId();
    entries_.push_back({id, std::move(routine), false});
    // The routine may finish in this first step; the id is still returned, and IsRunning is then
    // false for it.
    Run(entries_.size() - 1);
    return id;
}

void RoutineRunner::Run(std::size_t index) {
    // Resume through a copy of the handle: the step may start routines, which can move entries_.
    if (entries_[index].routine.Done()) return;
    std::coroutine_handle<> frame = entries_[index].routine.Frame();
    // A count, not a flag: a routine that starts another on the same runner takes it to 2, and
    // Busy must hold until the outer one suspends.
    ++depth_;
    frame.resume();
    --depth_;
}

void RoutineRunner::Stop(RoutineId id) {
    // Only marks the entry, since the caller may be the very routine being stopped and its frame
    // is still executing.
    for (Entry& e : entries_) {
        if (e.id == id) e.stopped = true;
    }
}

void RoutineRunner::StopAll() {
    for (Entry& e : entries_) e.stopped = true;
}

bool RoutineRunner::IsRunning(RoutineId id) const {
    return std::any_of(entries_.begin(), entries_.end(), [id](const Entry& e) {
        return e.id == id && !e.stopped && !e.routine.Done();
    });
}

std::size_t RoutineRunner::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return !e.stopped && !e.routine.Done(); }));
}

void RoutineRunner::ResumeDue(const Clock& clock) {
    // Routines started during this walk land past count; they have already run their first step
    // and wait for a later call.
    std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        if (entries_[i].stopped || !entries_[i].routine.Ready(clock)) continue;
        Run(i);
    }
    Sweep();
}

void RoutineRunner::Clear() {
    // As in Sweep, the frames go from a list moved out first: their destructors may start
    // routines, which the next round clears.
    while (!entries_.empty()) {
        std::vector<Entry> dead;
        dead.swap(entries_);
    }
}

void RoutineRunner::Sweep() {
    // With a step still on the stack, erasing entries could destroy the frame that is running; a
    // later ResumeDue sweeps them.
    if (depth_ > 0) return;
    // Moving the finished entries out first lets a frame's destructors start routines safely.
    std::vector<Entry> dead;
    // Stable, so the remaining routines keep resuming in the order they were started.
    auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) {
        return !e.stopped && !e.routine.Done();
    });
    std::move(keep, entries_.end(), std::back_inserter(dead));
    entries_.erase(keep, entries_.end());
}

}  // namespace engine
