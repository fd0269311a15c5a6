#include "engine/services/Log.h"

#include <mutex>

namespace engine {
namespace {

// Start-up opens the save store on a worker thread, which may log too.
struct LogState {
    std::mutex mutex;
    std::vector<std::string> errors;
    Log::Sink sink;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Error(std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.errors.emplace_back(text);
    if (state.sink) state.sink("error", text);
}

void Log::Info(std::string_view text) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.sink) state.sink("info", text);
}

const std::vector<std::string>& Log::Errors() { return State().errors; }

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
