#include "engine/services/Log.h"

namespace engine {
namespace {

struct LogState {
    std::vector<std::string> errors;
    Log::Sink sink;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

void Log::Error(std::string_view text) {
    State().errors.emplace_back(text);
    if (State().sink) State().sink("error", text);
}

void Log::Info(std::string_view text) {
    if (State().sink) State().sink("info", text);
}

const std::vector<std::string>& Log::Errors() { return State().errors; }
void Log::Clear() { State().errors.clear(); }
void Log::SetSink(Sink sink) { State().sink = std::move(sink); }

}  // namespace engine
