// SPDX-License-Identifier: MIT
// Plays the game without a window: silent sound, a virtual clock, input from a script, and a
// JSON-lines trace of what happened; draws offscreen only for --render and --screenshot.
// Downloads go to the network, and each frame starts once those already started have ended.
#pragma once

#include <cstdint>
#include <ostream>

#include "app/GameRun.h"
#include "app/Options.h"
#include "app/Script.h"
#include "scenes/Scenes.h"

namespace app {

class HeadlessRunner {
public:
    using SceneRegistration = app::SceneRegistration;

    // trace may be null: no trace is written.
    HeadlessRunner(const Options& options, Script script, std::ostream* trace,
                   SceneRegistration registerScenes = &scenes::registerScenes);

    // Runs until the script has ended and the asked frames have passed (at least one frame),
    // the game quits, or SIGINT/SIGTERM arrives; writes the final state and flushes the store.
    // Returns 0, or 128 + the signal's number when a signal ended the run. Throws RunError.
    int run();

    const RunSettings& runSettings() const { return settings_; }
    std::uint64_t framesRun() const { return framesRun_; }

private:
    Options options_;
    Script script_;
    std::ostream* trace_;
    SceneRegistration registerScenes_;
    RunSettings settings_;
    std::uint64_t framesRun_ = 0;
};

} // namespace app
