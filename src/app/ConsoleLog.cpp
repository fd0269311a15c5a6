/*
 * Installs a log sink that keeps err and verbose by value, so the stream has to stay open for as
 * long as the engine may log.
 */
#include "app/ConsoleLog.h"

#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace app {

void InstallLogSink(std::FILE* err, bool verbose) {
    engine::Log::SetSink([err, verbose](std::string_view level, std::string_view text) {
        // A string_view need not end in a null character, so the length goes along for %.*s.
        int length = static_cast<int>(text.size());
        if (level == "error") {
            std::fprintf(err, "rollpaint: error: %.*s\n", length, text.data());
            engine::Trace::Emit("log", {{"level", level}, {"text", text}});
        } else if (verbose) {
            std::fprintf(err, "rollpaint: %.*s\n", length, text.data());
        }
    });
}

}  // namespace app
