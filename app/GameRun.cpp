// SPDX-License-Identifier: MIT
#include "app/GameRun.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>

#include "app/DataFolder.h"
#include "app/EventPlayer.h"
#include "app/Parse.h"
#include "app/Recorder.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/SqliteSettingsStore.h"
#include "sdk/AppEvents.h"
#include "sdk/LocalNotifications.h"

namespace app {

namespace {

// The asked scene is one of the build's and the one running (an index such as -1 names no
// scene, and the empty scene before any load has that index).
bool sceneIsLoaded(const eng::Engine& engine, const eng::Scene& scene, const std::string& asked) {
    // Text that reads as a number is taken as a build index and is never tried as a scene name.
    if (const auto index = parseInteger<int>(asked)) return engine.hasScene(*index) && scene.buildIndex() == *index;
    return engine.hasScene(asked) && scene.name() == asked;
}

} // namespace

GameRun::GameRun(const Options& options, const Script& script, std::ostream* trace,
                 const SceneRegistration& registerScenes)
    : options_(options), dataFolder_(dataFolder(options)), folderLock_(dataFolder_), script_(script),
      lastFrame_(
          std::max({script.lastFrame(), options.frames, options.screenshotFrame.value_or(0), std::uint64_t{1}})) {
    engine_.settings() = options.settings;
    if (trace) trace_.emplace(*trace);
    logSink_ = eng::Log::addSink([this](eng::LogLevel level, std::string_view text) {
        if (trace_) trace_->log(engine_.time().frameCount, level, text);
    });
    engine_.onSceneLoaded = [this](const eng::Scene& scene) {
        if (trace_) trace_->sceneLoaded(engine_.time().frameCount, scene.buildIndex(), scene.name());
    };
    sdk::AppEvents::setRecorder(engine_, [this](const sdk::AppEventCall& call) {
        if (trace_) trace_->analytics(engine_.time().frameCount, call);
    });
    // A recording starts as it was recorded.
    if (script.seed) options_.seed = *script.seed;
    if (script.screen) std::tie(options_.width, options_.height) = *script.screen;
    if (script.scene) options_.scene = *script.scene;
    engine_.screen().width = options_.width;
    engine_.screen().height = options_.height;
    engine_.screen().touchPlatform = options_.touch;
    engine_.random().setSeed(options_.seed);
    engine_.setDataDirectory(dataFolder_);
    engine_.setStore(eng::SqliteSettingsStore::open(engine_.dataDirectory()));
    player_ = std::make_unique<EventPlayer>(engine_, script_);
    if (options_.recordPath) {
        recorder_ = std::make_unique<Recorder>(*options_.recordPath, options_, engine_);
        player_->recorder = recorder_.get();
    }
    setPlatform(eng::makeHeadlessPlatform(engine_.settings()));
    setNet(std::make_unique<eng::NullNetBackend>());
    // Local notifications: scripted unless the runner puts in the desktop's; traced either way.
    auto& notifications = sdk::LocalNotifications::managerOf(engine_);
    notifications.onSchedule = [this](const sdk::RepeatingNotification& n) {
        if (trace_) trace_->notificationScheduled(engine_.time().frameCount, n);
    };
    notifications.onBadge = [this](int badge) {
        if (trace_) trace_->badgeSet(engine_.time().frameCount, badge);
    };

    registerScenes(engine_);
    // The command line's scene: one not in the build is refused with a warning.
    if (const auto index = parseInteger<int>(options_.scene))
        engine_.tryLoadScene(*index);
    else
        engine_.tryLoadScene(options_.scene);
}

// The hooks are put on each platform handed in, so replacing one keeps the trace going. They must
// be set before the move, which leaves the pointer null; platform itself must not be null.
void GameRun::setPlatform(std::unique_ptr<eng::Platform> platform) {
    platform->onOpen = [this](std::string_view address) {
        if (trace_) trace_->opened(engine_.time().frameCount, address);
    };
    platform->onRumble = [this](float strength, float seconds) {
        if (trace_) trace_->rumble(engine_.time().frameCount, strength, seconds);
    };
    platform->onToast = [this](std::string_view text) {
        if (trace_) trace_->toast(engine_.time().frameCount, text);
    };
    engine_.setPlatform(std::move(platform));
}

void GameRun::setNet(std::unique_ptr<eng::NetBackend> net) {
    net->onFetched = [this](const eng::FetchRecord& fetch) {
        if (trace_) trace_->fetched(engine_.time().frameCount, fetch);
    };
    engine_.setNet(std::move(net));
}

// The trace sink goes before the engine: what its teardown logs comes after the final state.
GameRun::~GameRun() {
    eng::Log::removeSink(logSink_);
    sdk::AppEvents::setRecorder(engine_, nullptr);
}

std::optional<std::uint64_t> GameRun::screenshotFrame() const {
    if (!options_.screenshotPath) return std::nullopt;
    // With --screenshot and --frames 100 this is frame 100; adding --screenshot-frame 40 makes it
    // 40, and the run still goes on to 100.
    return options_.screenshotFrame.value_or(lastFrame());
}

void GameRun::runFrame(float dt) {
    const std::uint64_t frame = framesRun_ + 1;
    const auto due = player_->apply(frame);
    const auto& dumps = due.dumps;
    if (due.step) dt = *due.step; // a recorded frame lasts as long as it did
    if (engine_.screen().pausedByPlayer) dt = 0;
    if (recorder_) recorder_->frame(frame, dt, engine_);
    for (const eng::AppEvent e : askedPauses_) engine_.queueAppEvent(e);
    askedPauses_.clear();
    engine_.runFrame(dt);
    framesRun_ = frame;
    if (frame == 1 && !sceneIsLoaded(engine_, engine_.scene(), options_.scene))
        throw RunError("unknown scene '" + options_.scene + "' (--scene)");
    if (trace_)
        for (const auto& names : dumps) trace_->state(engine_.time().frameCount, captureState(engine_, names));
}

std::optional<bool> GameRun::takePauseAsk() {
    const auto asked = std::exchange(engine_.screen().playerPauseAsked, std::nullopt);
    if (!asked || *asked == engine_.screen().pausedByPlayer) return std::nullopt;
    return asked;
}

void GameRun::finish() {
    // Saved (or given up) first, so the final state lists what the settings file holds.
    const std::string lost = engine_.store().finishSaving();
    // The trace takes the log off the terminal, but a player must see that settings were lost.
    if (trace_ && !lost.empty()) std::cerr << "archery: " << escapeControls(lost) << "\n";
    if (trace_) trace_->state(engine_.time().frameCount, captureState(engine_, {}, SettingsShown::Stored));
    if (trace_) trace_->flush();
    if (recorder_) recorder_->finish(framesRun_);
    if (const auto shot = screenshotFrame(); shot && framesRun_ < *shot)
        throw RunError("the run ended at frame " + std::to_string(framesRun_) + ", before frame " +
                       std::to_string(*shot) + " of the screenshot '" + *options_.screenshotPath +
                       "'; nothing was saved");
}

} // namespace app
