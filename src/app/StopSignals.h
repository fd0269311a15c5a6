#pragma once

#include <signal.h>

namespace app {

// The one owner of SIGINT and SIGTERM in the process: while it lives, either signal only marks a
// stop request, which the frame loop turns into an orderly quit (the session ends, the store
// closes, the trace is complete). The destructor puts the previous handlers back.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Requested() const;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

}  // namespace app
