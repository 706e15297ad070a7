// Plays the game without a window: null backends, a virtual clock, input from a script, and a
// JSON-lines trace of what happened. Also the top of the executable (help, version, exit codes).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "app/Options.h"
#include "app/Script.h"
#include "scenes/GameScene.h"

namespace app {

// A run that cannot go on as asked (unknown start scene, unwritable trace).
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HeadlessRunner {
public:
    // Puts the scenes a run can load into the engine.
    using SceneRegistration = std::function<void(eng::Engine&)>;

    // trace may be null: no trace is written.
    HeadlessRunner(const Options& options, Script script, std::ostream* trace,
                   SceneRegistration registerScenes = &scenes::registerScenes);

    // Runs until the script has ended and the asked frames have passed (at least one frame),
    // the game quits, or SIGINT/SIGTERM arrives; writes the final state and flushes the store.
    // Returns 0, or 128 + the signal's number when a signal ended the run. Throws RunError.
    int run();

    const BuildSettings& buildSettings() const { return settings_; }
    std::uint64_t framesRun() const { return framesRun_; }

private:
    Options options_;
    Script script_;
    std::ostream* trace_;
    SceneRegistration registerScenes_;
    BuildSettings settings_;
    std::uint64_t framesRun_ = 0;
};

// Does what the options ask and returns the exit code (0; 2 for a bad script, trace file or
// scene; 1 when the game itself fails; 128 + N after signal N); messages go to err.
int run(const Options& options, std::ostream& out, std::ostream& err);

} // namespace app
