// SPDX-License-Identifier: MIT
// --record FILE: the run written down as a script of this game's own, so the headless runner
// replays it exactly. Its first lines are how the run started (seed, screen size, start
// scene, the stored settings), then every input and app event in the frame it reached the engine, and each
// frame's step where it was not the fixed 1/60 s (a window's real frames).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "app/Options.h"
#include "engine/core/Engine.h"

namespace app {

class Recorder {
public:
    // Opens the file and writes the start; throws RunError when it cannot be written.
    Recorder(const std::string& path, const Options& options, eng::Engine& engine);

    // Before frame `frame` runs: its step and everything queued for it. A frame with input or
    // app events is on disk when this returns, so a recording outlives a crash, and whoever
    // watches the file knows the game has taken what it was sent.
    void frame(std::uint64_t frame, float dt, const eng::Engine& engine);
    // A stored setting the script changed before that frame.
    void setting(std::uint64_t frame, const std::string& key, int value);
    // Writes the run's last frame, so a replay lasts as long, and closes the file; throws
    // RunError when not all of it was written.
    void finish(std::uint64_t lastFrame);

private:
    std::string path_;
    std::ofstream out_;
    bool warnedFinger_ = false;
};

} // namespace app
