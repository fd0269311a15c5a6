#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One named value of a trace event.
struct TraceField {
    std::string_view key;
    std::variant<std::int64_t, double, bool, std::string> value;

    TraceField(std::string_view k, int v) : key(k), value(std::int64_t{v}) {}
    TraceField(std::string_view k, std::int64_t v) : key(k), value(v) {}
    TraceField(std::string_view k, double v) : key(k), value(v) {}
    TraceField(std::string_view k, bool v) : key(k), value(v) {}
    TraceField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
    TraceField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
};

// Observable events of a run (sounds, saves, paints, ads...), for --trace and for tests. Emitting
// with no sink installed costs one branch.
class Trace {
public:
    using Sink =
        std::function<void(std::string_view event, std::initializer_list<TraceField> fields)>;

    static void SetSink(Sink sink);
    static bool Enabled();
    static void Emit(std::string_view event, std::initializer_list<TraceField> fields = {});
    // One JSON object: {"frame":..,"t":..,"event":..,<fields>}.
    static std::string ToJson(std::uint64_t frame, double time, std::string_view event,
                              std::initializer_list<TraceField> fields);
};

// Text escaped for a JSON string literal (without the quotes).
std::string JsonEscape(std::string_view text);

}  // namespace engine
