/*
 * Sends named events to one process-wide sink and can format an event as a line of JSON. Emit
 * hands the event and its fields straight to the installed sink; it neither stores nor formats
 * them. ToJson is separate, for a sink that wants text, and passes the event name, keys and string
 * values through JsonEscape.
 */
#include "engine/services/Trace.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

Trace::Sink& CurrentSink() {
    // Built on first use, so SetSink and Emit work even during static initialization of other
    // files.
    static Trace::Sink sink;
    return sink;
}

}  // namespace

void Trace::SetSink(Sink sink) { CurrentSink() = std::move(sink); }
bool Trace::Enabled() { return static_cast<bool>(CurrentSink()); }

void Trace::Emit(std::string_view event, std::initializer_list<TraceField> fields) {
    if (CurrentSink()) CurrentSink()(event, fields);
}

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
        // control characters below.
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out;
}

std::string Trace::ToJson(std::uint64_t frame, double time, std::string_view event,
                          std::initializer_list<TraceField> fields) {
    char head[96];
    std::snprintf(head, sizeof head, "{\"frame\":%llu,\"t\":%.4f,\"event\":\"",
                  static_cast<unsigned long long>(frame), time);
    std::string out = head;
    out += JsonEscape(event);
    out += '"';
    for (const TraceField& f : fields) {
        out += ",\"";
        out += JsonEscape(f.key);
        out += "\":";
        if (auto* i = std::get_if<std::int64_t>(&f.value)) {
            out += std::to_string(*i);
        } else if (auto* d = std::get_if<double>(&f.value)) {
            char buf[40];
            // JSON has no NaN or infinity, so either is written as 0.
            std::snprintf(buf, sizeof buf, "%.6g", std::isfinite(*d) ? *d : 0.0);
            out += buf;
        } else if (auto* b = std::get_if<bool>(&f.value)) {
            out += *b ? "true" : "false";
        } else {
            out += '"';
            out += JsonEscape(std::get<std::string>(f.value));
            out += '"';
        }
    }
    out += '}';
    return out;
}

}  // namespace engine
