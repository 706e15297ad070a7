// SPDX-License-Identifier: MIT
// App-event analytics: app activations, purchases and named app events, each with an ordered
// map of parameters. Nothing is ever uploaded.
//
// Two implementations, picked per run (per engine):
//   scripted (the default; headless runs and tests): stores nothing, writes no file; the same
//            calls in the same frames give the same record.
//   desktop  (the window run installs it with AppEvents::use and makeDesktopAppEvents): each
//            call becomes one JSON line in <data directory>/analytics/events.jsonl, written by
//            a worker thread (the main thread never touches the disk), the file kept under
//            1 MiB with one older file (events.1.jsonl) beside it. Nothing is stored while
//            sdk::AnalyticsCollection::enabled(engine) is false, checked at each call.
// In both, every call also reaches the engine's recorder (setRecorder), whether or not
// collection is on: collection governs only what is stored. Each engine's layer is its own:
// calls made with one engine reach only its implementation, recorder and initialisations.
//
// Initialisation ends in a later frame, never inside Init: its callback runs on the main thread
// in the frame step of the layer's own object (a persistent scene object made on first use).
// That object also follows the player's "Usage statistics" switch, the store key
// "UsageStatistics" (1 on, the default when missing; 0 off), into
// AnalyticsCollection::setPlayerAllows of its engine: at its creation, each frame and before
// each call.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace eng {
class Engine;
}

namespace sdk {

// Parameters of a call, in the order given (the order is kept in what is stored and traced).
using AppEventParameters = std::vector<std::pair<std::string, std::string>>;

// One call as the layer saw it.
struct AppEventCall {
    enum class Kind { Activate, Purchase, Event };
    Kind kind = Kind::Activate;
    float amount = 0;           // purchase
    std::string currency;       // purchase
    std::string name;           // event
    std::optional<float> value; // event: the value to sum, if any
    AppEventParameters params;  // purchase, event

    bool operator==(const AppEventCall&) const = default;
};

// "activate", "purchase" or "event".
const char* callName(AppEventCall::Kind kind);

// Where an implementation keeps calls while collection is on.
class AppEventsStore {
public:
    virtual ~AppEventsStore() = default;
    // On the main thread, only while collection is on; must not wait on the disk.
    virtual void store(const AppEventCall& call, std::chrono::system_clock::time_point when) = 0;
};

// The desktop implementation's store: lines in <dataDirectory>/analytics/events.jsonl.
std::unique_ptr<AppEventsStore> makeDesktopAppEvents(const std::filesystem::path& dataDirectory);

class AppEvents {
public:
    // True once an initialisation has completed in engine.
    static bool IsInitialized(const eng::Engine& engine);
    // Starts an initialisation; onInitComplete runs in the layer's frame step of a later frame.
    // Each call starts one of its own, with its own callback, even while another runs.
    static void Init(eng::Engine& engine, std::function<void()> onInitComplete);
    static void ActivateApp(eng::Engine& engine);
    static void LogPurchase(eng::Engine& engine, float amount, std::string currency, AppEventParameters params);
    static void LogAppEvent(eng::Engine& engine, std::string name, std::optional<float> valueToSum,
                            AppEventParameters params);

    // Puts the implementation of engine's run in place (null: the scripted one).
    static void use(eng::Engine& engine, std::unique_ptr<AppEventsStore> store);
    // Whoever records engine's run hears every call made with it here (on the main thread);
    // empty: nobody.
    static void setRecorder(eng::Engine& engine, std::function<void(const AppEventCall&)> recorder);
};

// The desktop file: lines appended by a worker thread in their order, events.jsonl rotated to
// events.1.jsonl (replacing it) when the next line would take it past the cap; a line longer
// than the cap still goes into a file of its own. The folder is made by the worker. Public for
// the desktop store and its tests.
class AppEventsFile {
public:
    static constexpr std::uintmax_t kCapBytes = 1024 * 1024;

    // beforeWrite (for tests) runs on the worker before each line is written.
    explicit AppEventsFile(std::filesystem::path folder, std::uintmax_t capBytes = kCapBytes,
                           std::function<void()> beforeWrite = {});
    // Writes what is queued, then stops the worker.
    ~AppEventsFile();
    AppEventsFile(const AppEventsFile&) = delete;
    AppEventsFile& operator=(const AppEventsFile&) = delete;

    // Queues one line (without its end of line) and returns at once.
    void append(std::string line);
    // Waits until every line queued so far is in the file.
    void flush();

    const std::filesystem::path& current() const { return current_; }
    const std::filesystem::path& older() const { return older_; }

private:
    struct Worker;
    std::filesystem::path current_, older_;
    std::unique_ptr<Worker> worker_;
};

} // namespace sdk
