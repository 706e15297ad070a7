// SPDX-License-Identifier: MIT
#include "app/StopSignals.h"

#include <csignal>

namespace app {

namespace {

// A signal handler can reach nothing but a flag of the process: this one is the process's by
// nature, whichever run is going on.
volatile std::sig_atomic_t stopSignal = 0;

// The first stop signal asks the run to end after its frame; a second one, for a frame that
// does not end, ends the process at once as the signal would have.
void onStopSignal(int signal) {
    if (stopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

} // namespace

StopSignals::StopSignals() {
    stopSignal = 0;
    previousInt_ = std::signal(SIGINT, onStopSignal);
    previousTerm_ = std::signal(SIGTERM, onStopSignal);
    previousHup_ = std::signal(SIGHUP, onStopSignal); // a closed terminal: the same orderly end
}

StopSignals::~StopSignals() {
    std::signal(SIGINT, previousInt_);
    std::signal(SIGTERM, previousTerm_);
    std::signal(SIGHUP, previousHup_);
}

int StopSignals::received() { return static_cast<int>(stopSignal); }

int StopSignals::exitCode() { return stopSignal ? 128 + static_cast<int>(stopSignal) : 0; }

} // namespace app
