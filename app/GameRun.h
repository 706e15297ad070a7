// SPDX-License-Identifier: MIT
// What the headless runner and the window share: the engine set up from the command line, the
// script's events fed in their frames, the trace of what happened, and the orderly end (final
// state, flushed store) however the run stops.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "app/Options.h"
#include "app/RunError.h"
#include "app/Script.h"
#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "engine/net/Net.h"
#include "engine/os/Platform.h"
#include "engine/store/DataFolderLock.h"

namespace app {

// The log lines of the player's pause and of its end, in every runner alike.
inline constexpr char kPausedByPlayer[] = "paused by the player";
inline constexpr char kPlayerGoesOn[] = "the player goes on: the game resumes";

// Puts the scenes a run can load into the engine.
using SceneRegistration = std::function<void(eng::Engine&)>;

class EventPlayer;
class Recorder;

class GameRun {
public:
    // Opens the store, seeds the game, registers the scenes and asks for the start scene.
    // trace may be null: no trace is written.
    GameRun(const Options& options, const Script& script, std::ostream* trace, const SceneRegistration& registerScenes);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    eng::Engine& engine() { return engine_; }
    // The device the run talks to (headless: records only); its opens and toasts are traced.
    void setPlatform(std::unique_ptr<eng::Platform> platform);
    // Where downloads go (default: the null backend); every finished download is traced.
    void setNet(std::unique_ptr<eng::NetBackend> net);
    const RunSettings& settings() { return engine_.settings(); }

    // The frame a run of set length ends after: the script's end, --frames and the screenshot
    // frame, whichever is last, and at least the first.
    std::uint64_t lastFrame() const { return lastFrame_; }
    // The frame whose picture --screenshot saves; none without --screenshot.
    std::optional<std::uint64_t> screenshotFrame() const;
    std::uint64_t framesRun() const { return framesRun_; }

    // Queues the script events due, runs one frame of dt seconds (none while the player's pause
    // stands) and writes its dumps. Throws RunError when the first frame did not load the asked
    // start scene.
    void runFrame(float dt);

    // The player's pause the game has asked for since the last call (Screen::playerPauseAsked),
    // when it differs from the one that stands; the ask is cleared either way.
    std::optional<bool> takePauseAsk();
    // Tells the next frame of the pause or resume the game asked for. A recording leaves it
    // out: its replay makes the same ask.
    void tellAskedPause(eng::AppEvent event) { askedPauses_.push_back(event); }

    // Writes the final state and flushes the store and the trace. Throws RunError when the run
    // ended before the frame of its screenshot.
    void finish();

private:
    Options options_;
    std::filesystem::path dataFolder_; // found before anything else is set up: a run may end there
    eng::DataFolderLock folderLock_;   // taken before the store opens, held to the run's end
    const Script& script_;
    // Known before the run starts: the runners ask for it every frame, and the script can be long.
    std::uint64_t lastFrame_;
    std::optional<TraceWriter> trace_;
    eng::Engine engine_;
    int logSink_ = 0;
    std::unique_ptr<EventPlayer> player_;
    std::unique_ptr<Recorder> recorder_;
    std::uint64_t framesRun_ = 0;
    std::vector<eng::AppEvent> askedPauses_;
};

} // namespace app
