/*
 * Turns SIGINT and SIGTERM into a process-wide flag that the frame loop can poll, for as long as a
 * StopSignals object lives.
 */
#include "app/StopSignals.h"

namespace app {
namespace {

volatile sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) { stopRequested = 1; }

}  // namespace

StopSignals::StopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Cleared before the handlers go in, so a signal that arrives during installation is not lost.
    stopRequested = 0;
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool StopSignals::Requested() const { return stopRequested != 0; }

}  // namespace app
