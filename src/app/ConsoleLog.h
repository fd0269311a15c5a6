#pragma once

#include <cstdio>

namespace app {

// Routes the engine's log to err: error lines as "rollpaint: error: …", also sent to the trace as
// "log" events; informational lines (the audio device in use, a missing controller subsystem) as
// "rollpaint: …" only when verbose, never to the trace.
void InstallLogSink(std::FILE* err, bool verbose);

}  // namespace app
