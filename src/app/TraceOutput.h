#pragma once

#include <cstdint>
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
    // Stamps the following lines with the clock's last frame and time, before it goes: the save
    // store may still report at exit.
    void Unfollow();

private:
    const engine::Clock* clock_ = nullptr;
    std::uint64_t lastFrame_ = 0;
    double lastTime_ = 0;
};

}  // namespace app
