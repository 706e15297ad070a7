// SPDX-License-Identifier: MIT
// The orderly end of a run asked for by a signal: both runners stop between frames and still
// write the final state and the store.
#pragma once

namespace app {

// While one lives, SIGINT, SIGTERM and SIGHUP only mark the run to stop between frames, so the
// final state and the store still get written. A second one ends the process at once.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // 0, or the number of the signal that arrived.
    static int received();
    // The exit code of a run: 0, or 128 + the signal's number.
    static int exitCode();

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
    void (*previousHup_)(int);
};

} // namespace app
