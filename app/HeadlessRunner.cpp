#include "app/HeadlessRunner.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "app/Parse.h"
#include "app/Trace.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/SettingsStore.h"
#include "engine/store/SqliteSettingsStore.h"

namespace app {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int signal) { stopSignal = signal; }

// Ctrl-C or a kill ends the run between frames, so the final state and the store still get written.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        previousInt_ = std::signal(SIGINT, onStopSignal);
        previousTerm_ = std::signal(SIGTERM, onStopSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

class LogSink {
public:
    explicit LogSink(eng::Log::Sink sink) : id_(eng::Log::addSink(std::move(sink))) {}
    ~LogSink() { eng::Log::removeSink(id_); }
    LogSink(const LogSink&) = delete;
    LogSink& operator=(const LogSink&) = delete;

private:
    int id_;
};

// Log lines belong in the trace; the terminal stays quiet while one is written.
class QuietStderr {
public:
    explicit QuietStderr(bool quiet) : quiet_(quiet) {
        if (quiet_) eng::Log::setStderrEnabled(false);
    }
    ~QuietStderr() {
        if (quiet_) eng::Log::setStderrEnabled(true);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    bool quiet_;
};

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

// Applies one frame's script events to the engine, and carries click releases to the next frame.
class EventPlayer {
public:
    EventPlayer(eng::Engine& engine, const Script& script, BuildSettings& settings)
        : engine_(engine), script_(script), settings_(settings) {}

    // Queues everything due before `frame` runs; returns the names lists of its dumps.
    std::vector<std::vector<std::string>> apply(std::uint64_t frame) {
        for (const auto& e : releases_) engine_.queueInput(e);
        releases_.clear();
        std::vector<std::vector<std::string>> dumps;
        for (; next_ < script_.events.size() && script_.events[next_].frame == frame; ++next_) {
            const ScriptEvent& event = script_.events[next_];
            std::visit(Overloaded{
                           [&](const InputAction& a) { input(event, a); },
                           [&](const ClickAction& a) { click(event, a); },
                           [&](const AppAction& a) { engine_.queueAppEvent(a.event); },
                           [&](const NetAction& a) { settings_["net.reachable"] = a.online ? "1" : "0"; },
                           [&](const SettingAction& a) { engine_.store().setInt(a.key, a.value); },
                           [&](const DumpAction& a) { dumps.push_back(a.names); },
                       },
                       event.action);
        }
        return dumps;
    }

private:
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

    eng::Engine& engine_;
    const Script& script_;
    BuildSettings& settings_;
    std::size_t next_ = 0;
    std::vector<eng::InputEvent> releases_;
};

bool sceneIsLoaded(const eng::Scene& scene, const std::string& asked) {
    if (const auto index = parseInteger<int>(asked)) return scene.buildIndex() == *index;
    return scene.name() == asked;
}

} // namespace

HeadlessRunner::HeadlessRunner(const Options& options, Script script, std::ostream* trace,
                               SceneRegistration registerScenes)
    : options_(options), script_(std::move(script)), trace_(trace), registerScenes_(std::move(registerScenes)),
      settings_(options.settings) {}

int HeadlessRunner::run() {
    StopSignals signals;
    std::optional<TraceWriter> trace;
    if (trace_) trace.emplace(*trace_);

    eng::Engine engine;
    // Removed before the engine goes: what its teardown logs comes after the final state.
    LogSink sink([&](eng::LogLevel level, std::string_view text) {
        if (trace) trace->log(engine.time().frameCount, level, text);
    });
    engine.onSceneLoaded = [&](const eng::Scene& scene) {
        if (trace) trace->sceneLoaded(engine.time().frameCount, scene.buildIndex(), scene.name());
    };
    engine.screen().width = options_.width;
    engine.screen().height = options_.height;
    engine.screen().touchPlatform = options_.touch;
    engine.random().setSeed(options_.seed);
    engine.setStore(eng::SqliteSettingsStore::open(options_.dataDir ? std::filesystem::path(*options_.dataDir)
                                                                    : eng::defaultDataDirectory("archery")));

    registerScenes_(engine);
    if (const auto index = parseInteger<int>(options_.scene))
        engine.loadScene(*index);
    else
        engine.loadScene(options_.scene);

    const std::uint64_t lastFrame = std::max({script_.lastFrame(), options_.frames, std::uint64_t{1}});
    eng::VirtualClock clock(1.0f / static_cast<float>(options_.fps));
    EventPlayer player(engine, script_, settings_);
    for (std::uint64_t frame = 1; frame <= lastFrame && !stopSignal; ++frame) {
        const auto dumps = player.apply(frame);
        engine.runFrame(clock.nextFrameTime());
        ++framesRun_;
        if (frame == 1 && !sceneIsLoaded(engine.scene(), options_.scene))
            throw RunError("unknown scene '" + options_.scene + "' (--scene)");
        if (trace)
            for (const auto& names : dumps) trace->state(engine.time().frameCount, captureState(engine, names));
        if (engine.quitRequested()) break;
    }

    if (trace) trace->state(engine.time().frameCount, captureState(engine, {}));
    engine.store().flush();
    if (trace) trace->flush();
    return stopSignal ? 128 + static_cast<int>(stopSignal) : 0;
}

int run(const Options& options, std::ostream& out, std::ostream& err) {
    switch (options.mode) {
    case Options::Mode::Help: out << usageText(); return 0;
    case Options::Mode::Version: out << "archery " << ARCHERY_VERSION << "\n"; return 0;
    case Options::Mode::Window:
        err << "archery: this build has no window yet; only --headless is available (see --help)\n";
        return 2;
    case Options::Mode::Headless: break;
    }
    try {
        Script script = options.scriptPath ? loadScript(*options.scriptPath) : Script{};
        std::ofstream file;
        std::ostream* trace = nullptr;
        if (options.tracePath && *options.tracePath == "-") {
            trace = &out;
        } else if (options.tracePath) {
            file.open(*options.tracePath, std::ios::out | std::ios::trunc);
            if (!file) throw RunError("cannot write the trace file '" + *options.tracePath + "'");
            trace = &file;
        }
        QuietStderr quiet(trace != nullptr);
        return HeadlessRunner(options, std::move(script), trace).run();
    } catch (const ScriptError& e) {
        err << "archery: " << e.what() << "\n";
    } catch (const RunError& e) {
        err << "archery: " << e.what() << "\n";
    } catch (const std::exception& e) {
        // Not the caller's mistake: a fault of the game itself.
        err << "archery: the run failed: " << e.what() << "\n";
        return 1;
    }
    return 2;
}

} // namespace app
