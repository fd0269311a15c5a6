/*
 * Writes through to the wrapped store, then traces each write under the event name Outcome picks.
 */
#include "app/TracingPrefs.h"

#include "engine/services/Trace.h"

namespace app {

void TracingPrefs::SetInt(std::string_view key, std::int32_t value) {
    inner_.SetInt(key, value);
    // Outcome must be asked after the write. It looks at the store as a whole, so an older write
    // still waiting makes this one "save_pending" too.
    engine::Trace::Emit(Outcome(), {{"key", key}, {"value", value}});
}

void TracingPrefs::SetFloat(std::string_view key, float value) {
    inner_.SetFloat(key, value);
    engine::Trace::Emit(Outcome(), {{"key", key}, {"value", static_cast<double>(value)}});
}

void TracingPrefs::SetText(std::string_view key, std::string_view value) {
    inner_.SetText(key, value);
    engine::Trace::Emit(Outcome(), {{"key", key}, {"value", value}});
}

void TracingPrefs::RetryPendingWrites() {
    // Without this check, a retry with nothing waiting would report "save_flushed".
    if (!inner_.HasPendingWrites()) return;
    inner_.RetryPendingWrites();
    if (!inner_.HasPendingWrites()) engine::Trace::Emit("save_flushed");
}

}  // namespace app
