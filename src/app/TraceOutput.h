#pragma once

#include <cstdio>

#include "engine/core/Clock.h"

namespace app {

// Sends trace events as JSON lines to out, stamped with the frame and real time of the clock it
// follows; lines from before there is one (start-up, the save store's worker included) with frame
// 0 at 0 s. Installing it replaces any previous sink; the destructor removes it.
class TraceOutput {
public:
    explicit TraceOutput(std::FILE* out);
    ~TraceOutput();
    TraceOutput(const TraceOutput&) = delete;
    TraceOutput& operator=(const TraceOutput&) = delete;

    // Stamps the following lines with this clock, which must outlive the output. Called on the
    // main thread once start-up's workers are done.
    void Follow(const engine::Clock& clock) { clock_ = &clock; }

private:
    const engine::Clock* clock_ = nullptr;
};

}  // namespace app
