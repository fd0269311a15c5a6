/*
 * Reports what passes through the wrapped store, device and analytics as trace events, and
 * installs the sinks that write those events as JSON lines and logged errors as text. The
 * forwarding methods each emit one event and pass the call on to the object behind inner_.
 */
#include "app/Tracing.h"

#include <string>

#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace app {

TraceOutput::TraceOutput(const engine::Clock& clock, std::FILE* out) {
    // The sink keeps a reference to the clock and the bare FILE pointer, so both must stay usable
    // until the destructor removes it.
    engine::Trace::SetSink([&clock, out](std::string_view event,
                                         std::initializer_list<engine::TraceField> fields) {
        std::string line = engine::Trace::ToJson(clock.Frame(), clock.RealTime(), event, fields);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), out);
    });
}

TraceOutput::~TraceOutput() { engine::Trace::SetSink({}); }

void InstallLogSink(std::FILE* err) {
    engine::Log::SetSink([err](std::string_view level, std::string_view text) {
        if (level != "error") return;
        // A string_view need not end in a null character, so the precision tells printf where to
        // stop.
        std::fprintf(err, "rollpaint: error: %.*s\n", static_cast<int>(text.size()), text.data());
        engine::Trace::Emit("log", {{"level", level}, {"text", text}});
    });
}

void TracingPrefs::SetInt(std::string_view key, std::int32_t value) {
    // The store is written first, so the event follows the write.
    inner_.SetInt(key, value);
    engine::Trace::Emit("save", {{"key", key}, {"value", value}});
}

void TracingPrefs::SetFloat(std::string_view key, float value) {
    inner_.SetFloat(key, value);
    engine::Trace::Emit("save", {{"key", key}, {"value", static_cast<double>(value)}});
}

void TracingPrefs::SetText(std::string_view key, std::string_view value) {
    inner_.SetText(key, value);
    engine::Trace::Emit("save", {{"key", key}, {"value", value}});
}

void TracingDevice::OpenUrl(std::string_view url) {
    engine::Trace::Emit("url", {{"url", url}});
    inner_.OpenUrl(url);
}

void TracingDevice::Quit() {
    // Emitted first, so the event is out even if the inner call does not return.
    engine::Trace::Emit("quit");
    inner_.Quit();
}

void TracingAnalytics::ProgressionEvent(engine::ProgressionStatus status, std::string_view name) {
    engine::Trace::Emit("analytics", {{"status", static_cast<int>(status)}, {"name", name}});
    inner_.ProgressionEvent(status, name);
}

}  // namespace app
