#include "app/GameRun.h"

#include <algorithm>
#include <csignal>
#include <tuple>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/Parse.h"
#include "app/Recorder.h"
#include "engine/core/Log.h"
#include "engine/os/Platform.h"
#include "engine/render/Camera.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/SqliteSettingsStore.h"
#include "sdk/AppEvents.h"
#include "sdk/LocalNotifications.h"
#include "sdk/PushMessaging.h"

namespace app {

namespace {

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

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// The asked scene is one of the build's and the one running (an index such as -1 names no
// scene, and the empty scene before any load has that index).
bool sceneIsLoaded(const eng::Engine& engine, const eng::Scene& scene, const std::string& asked) {
    if (const auto index = parseInteger<int>(asked)) return engine.hasScene(*index) && scene.buildIndex() == *index;
    return engine.hasScene(asked) && scene.name() == asked;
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

// Applies one frame's script events to the engine, and carries click releases to the next frame.
class EventPlayer {
public:
    EventPlayer(eng::Engine& engine, const Script& script) : engine_(engine), script_(script) {}

    struct Due {
        std::vector<std::vector<std::string>> dumps; // the names lists of the frame's dumps
        std::optional<float> step;                   // the frame's own step, when recorded
    };
    // Queues everything due before `frame` runs.
    Due apply(std::uint64_t frame) {
        for (const auto& e : releases_) engine_.queueInput(e);
        releases_.clear();
        Due due;
        auto& dumps = due.dumps;
        for (; next_ < script_.events.size() && script_.events[next_].frame == frame; ++next_) {
            const ScriptEvent& event = script_.events[next_];
            std::visit(Overloaded{
                           [&](const InputAction& a) { input(event, a); },
                           [&](const ClickAction& a) { click(event, a); },
                           [&](const AppAction& a) { engine_.queueAppEvent(a.event); },
                           [&](const NetAction& a) { engine_.settings()["net.reachable"] = a.online ? "1" : "0"; },
                           [&](const SettingAction& a) {
                               engine_.store().setInt(a.key, a.value);
                               if (recorder) recorder->setting(frame, a.key, a.value);
                           },
                           [&](const DumpAction& a) { dumps.push_back(a.names); },
                           [&](const PushTokenAction& a) { sdk::PushMessaging::deliverToken(engine_, a.token); },
                           [&](const PushMessageAction& a) { pushMessage(a); },
                           [&](const PadScriptAction& a) { pad(a); },
                           [&](const StepAction& a) { due.step = a.seconds; },
                           [](const EndAction&) {},
                       },
                       event.action);
        }
        return due;
    }

private:
    void pushMessage(const PushMessageAction& a) {
        sdk::PushMessage message{a.from, {}};
        for (const auto& [key, value] : a.data) message.Data.set(key, value);
        sdk::PushMessaging::deliverMessage(engine_, std::move(message));
    }

    // A scripted pad goes through the same mapping as a real one in the window.
    void pad(const PadScriptAction& a) {
        using W = PadScriptAction::What;
        PadAction action;
        if (a.what == W::Button) action = pad_.button(a.button, a.down);
        if (a.what == W::Axis) action = pad_.axis(a.axis, a.value);
        if (a.what == W::Removed) action = pad_.removed();
        if (a.what == W::Added || a.what == W::Removed)
            eng::Log::info(a.what == W::Added ? "gamepad: scripted" : "gamepad: removed");
        for (const eng::InputEvent& e : action.input) engine_.queueInput(e);
        if (action.togglePause) {
            padPaused_ = !padPaused_;
            engine_.queueAppEvent(padPaused_ ? eng::AppEvent::Pause : eng::AppEvent::Resume);
        }
    }

    std::string where(const ScriptEvent& event) const { return script_.name + ":" + std::to_string(event.line) + ": "; }

    void input(const ScriptEvent& event, const InputAction& a) {
        eng::InputEvent e = a.event;
        if (a.world) {
            const eng::Camera* camera = engine_.mainCamera();
            if (!camera) {
                eng::Log::warning(where(event) + "no main camera to place a world position; the event is skipped");
                return;
            }
            e.position = camera->worldToScreen(e.position).xy();
        }
        engine_.queueInput(e);
    }

    void click(const ScriptEvent& event, const ClickAction& a) {
        const eng::SceneObject* target = engine_.find(a.name);
        const auto point = target ? screenPoint(engine_, *target) : std::nullopt;
        if (!point) {
            eng::Log::warning(where(event) + "no active object '" + a.name + "' on screen to click; skipped");
            return;
        }
        eng::InputEvent press, release;
        press.position = release.position = *point;
        if (engine_.screen().touchPlatform) {
            press.kind = release.kind = eng::InputEvent::Kind::Touch;
            press.phase = eng::TouchPhase::Began;
            release.phase = eng::TouchPhase::Ended;
        } else {
            press.kind = eng::InputEvent::Kind::MouseDown;
            release.kind = eng::InputEvent::Kind::MouseUp;
        }
        engine_.queueInput(press);
        releases_.push_back(release);
    }

public:
    Recorder* recorder = nullptr; // told of the settings the script changes

private:
    eng::Engine& engine_;
    PadInput pad_;
    bool padPaused_ = false; // a scripted pad's Start toggles the pause
    const Script& script_;
    std::size_t next_ = 0;
    std::vector<eng::InputEvent> releases_;
};

std::filesystem::path dataFolder(const Options& options) {
    if (options.dataDir) return *options.dataDir;
    if (auto folder = eng::defaultDataDirectory("archery")) return *folder;
    throw RunError("no folder for the settings: neither XDG_DATA_HOME nor HOME is set and the account has no home; "
                   "name one with --data-dir");
}

GameRun::GameRun(const Options& options, const Script& script, std::ostream* trace,
                 const SceneRegistration& registerScenes)
    : options_(options), dataFolder_(dataFolder(options)), folderLock_(dataFolder_), script_(script),
      lastFrame_(std::max({script.lastFrame(), options.frames, options.screenshotFrame.value_or(0), std::uint64_t{1}})) {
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
    return options_.screenshotFrame.value_or(lastFrame());
}

void GameRun::runFrame(float dt) {
    const std::uint64_t frame = framesRun_ + 1;
    const auto due = player_->apply(frame);
    const auto& dumps = due.dumps;
    if (due.step) dt = *due.step; // a recorded frame lasts as long as it did
    if (recorder_) recorder_->frame(frame, dt, engine_);
    engine_.runFrame(dt);
    framesRun_ = frame;
    if (frame == 1 && !sceneIsLoaded(engine_, engine_.scene(), options_.scene))
        throw RunError("unknown scene '" + options_.scene + "' (--scene)");
    if (trace_)
        for (const auto& names : dumps) trace_->state(engine_.time().frameCount, captureState(engine_, names));
}

void GameRun::finish() {
    if (trace_) trace_->state(engine_.time().frameCount, captureState(engine_, {}));
    engine_.store().flush();
    if (trace_) trace_->flush();
    if (recorder_) recorder_->finish(framesRun_);
    if (const auto shot = screenshotFrame(); shot && framesRun_ < *shot)
        throw RunError("the run ended at frame " + std::to_string(framesRun_) + ", before frame " +
                       std::to_string(*shot) + " of the screenshot '" + *options_.screenshotPath +
                       "'; nothing was saved");
}

} // namespace app
