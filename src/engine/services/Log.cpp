/*
 * Keeps the latest error lines and passes each line to an optional sink. All of it lives in one
 * state behind one mutex, which every member holds to its end, so the sink gets lines one at a
 * time.
 */
#include "engine/services/Log.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {

// Start-up opens the save store on a worker thread, which may log too.
struct LogState {
    std::mutex mutex;
    std::deque<std::string> errors;
    Log::Sink sink;
};

LogState& State() {
    // Built on first use, which C++ makes thread-safe, so static initialisers elsewhere can log
    // too.
    static LogState state;
    return state;
}

}  // namespace

void Log::Error(std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Dropping the oldest line before appending holds the queue at kKeptErrors.
    if (state.errors.size() == kKeptErrors) state.errors.pop_front();
    state.errors.emplace_back(text);
    if (state.sink) state.sink("error", text);
}

void Log::Info(std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.sink) state.sink("info", text);
}

std::vector<std::string> Log::Errors() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    return {state.errors.begin(), state.errors.end()};
}

void Log::Clear() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.errors.clear();
}

void Log::SetSink(Sink sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.sink = std::move(sink);
}

}  // namespace engine
