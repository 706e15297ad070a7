// SPDX-License-Identifier: MIT
// Plays the game in a desktop window: SDL2 video with vsync and a frame cap, sound through
// SDL2_mixer, the real clock, and the player's mouse, touch and keys. The script, trace,
// screenshot and run-length options work as in the headless runner. All of it but this class's
// front is in the media module (app/WindowModule.h), loaded when the window opens.
#pragma once

#include <ostream>
#include <stdexcept>

#include "app/GameRun.h"
#include "app/Options.h"
#include "app/Script.h"
#include "scenes/Scenes.h"

namespace app {

// No window could be opened (no display, no video driver, no media module).
class WindowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WindowRunner {
public:
    // trace may be null: no trace is written.
    WindowRunner(const Options& options, Script script, std::ostream* trace,
                 SceneRegistration registerScenes = &scenes::registerScenes);

    // Runs until the window is closed, the game quits, SIGINT/SIGTERM arrives or, when --frames,
    // --script or --screenshot sets a length, that many frames have run; then writes the final
    // state and flushes the store. Returns 0, or 128 + the signal's number. Throws WindowError
    // and RunError.
    int run();

private:
    Options options_;
    Script script_;
    std::ostream* trace_;
    SceneRegistration registerScenes_;
};

} // namespace app
