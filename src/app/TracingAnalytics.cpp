/*
 * Emits each progression event to the trace, with its status as an integer, before forwarding it
 * to the wrapped analytics.
 */
#include "app/TracingAnalytics.h"

#include "engine/services/Trace.h"

namespace app {

void TracingAnalytics::ProgressionEvent(engine::ProgressionStatus status, std::string_view name) {
    engine::Trace::Emit("analytics", {{"status", static_cast<int>(status)}, {"name", name}});
    inner_.ProgressionEvent(status, name);
}

}  // namespace app
