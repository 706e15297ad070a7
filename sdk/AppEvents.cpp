// SPDX-License-Identifier: MIT
#include "sdk/AppEvents.h"

#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "sdk/AnalyticsCollection.h"
#include "sdk/Driver.h"

namespace sdk {

namespace {

using Clock = std::chrono::system_clock;
using Json = nlohmann::ordered_json;

// Turns activations, purchases and named events into AppEventCall values and passes them all
// through record, which tells the recorder first and then, if collection is on, the store.
// AppEventsDriver holds the per-engine state and finishes initialisations in its frame step. The
// desktop store formats each call on the calling thread and queues the line; a worker thread does
// the file work, and the two share the queue and its flags under one mutex.
constexpr const char* kPlayerSwitchKey = "UsageStatistics";

// Who records an engine's run: an extension of its own, so that setting it (before any scene)
// makes no driver object.
struct Recorder : eng::Engine::Extension {
    explicit Recorder(eng::Engine&) {}
    std::function<void(const AppEventCall&)> hears;
};

// The layer's state in one engine: the implementation, the initialisations under way, and the
// player's switch followed each frame.
class AppEventsDriver : public eng::ComponentOf<AppEventsDriver> {
public:
    static constexpr const char* kObjectName = "AppEvents";

    std::shared_ptr<AppEventsStore> store; // null: the scripted implementation
    bool initialised = false;

    void made() { followPlayerSwitch(); }

    void startInit(std::function<void()> done) { pending_.push_back({engine().time().frameCount, std::move(done)}); }

    // The store key, missing or 1 for on, 0 for off; read often, as the settings page may
    // change it any time and reading the store is a lookup in memory.
    void followPlayerSwitch() {
        const eng::SettingsStore& s = engine().store();
        // Read again only after a write: what it says is passed on each time all the same.
        if (!seen_.unchanged(s)) playerAllows_ = !s.hasKey(kPlayerSwitchKey) || s.getInt(kPlayerSwitchKey) != 0;
        AnalyticsCollection::setPlayerAllows(engine(), playerAllows_);
    }

    void onFrame() override {
        followPlayerSwitch();
        const std::uint64_t frame = engine().time().frameCount;
        // Completion callbacks may start new initialisations: take the due ones out first.
        std::vector<Pending> due;
        std::erase_if(pending_, [&](Pending& p) {
            // Keeps an initialisation until a later frame: one started in frame 10 stays while the
            // frame is 10, even if this step runs after Init, and is taken out in frame 11.
            if (p.startFrame >= frame) return false;
            due.push_back(std::move(p));
            return true;
        });
        for (auto& p : due) {
            // Set before the callback, so IsInitialized already answers true inside it, and set
            // even when the callback is empty.
            initialised = true;
            if (p.done) p.done();
        }
    }

private:
    struct Pending {
        std::uint64_t startFrame;
        std::function<void()> done;
    };
    std::vector<Pending> pending_;
    eng::SettingsStore::Seen seen_; // the store as the switch was last read from it
    bool playerAllows_ = true;      // what it said then
};

void record(eng::Engine& engine, AppEventCall call) {
    AppEventsDriver& d = driverOf<AppEventsDriver>(engine);
    // Reads the player's switch again first, so a setting changed since the last frame step
    // already governs this call.
    d.followPlayerSwitch();
    // The function is copied before it runs, so a recorder that replaces itself through
    // setRecorder does not destroy the callable being executed.
    if (const auto* r = engine.findExtension<Recorder>())
        if (auto hears = r->hears) hears(call);
    // The time is taken here, so a line carries the moment of the call and not that of the later
    // write.
    if (d.store && AnalyticsCollection::enabled(engine)) d.store->store(call, Clock::now());
}

// The shortest text that reads back as the same float, as a double: 1.99f stores as 1.99.
double shortest(float value) {
    // Ample room: the shortest form of a float needs at most 9 significant digits plus sign, point
    // and exponent, which leaves space for the terminator.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    // Widening 1.99f directly would give about 1.99000001, and the JSON would show those digits;
    // parsing the short text gives the double nearest to 1.99. An infinity or NaN comes through as
    // such and is written as null.
    return std::strtod(text, nullptr);
}

// UTC to the millisecond, always 24 characters: 2026-12-24T07:45:12.123Z.
std::string utcText(Clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    // Fills the caller's own tm, where plain gmtime would use a static buffer shared by the
    // process.
    gmtime_r(&seconds, &tm);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string fileLine(const AppEventCall& call, Clock::time_point when) {
    Json j;
    j["call"] = callName(call.kind);
    if (call.kind == AppEventCall::Kind::Purchase) {
        j["amount"] = shortest(call.amount);
        j["currency"] = call.currency;
    } else if (call.kind == AppEventCall::Kind::Event) {
        j["name"] = call.name;
        // An event without a value still gets the key, as null, which keeps it apart from a value
        // of 0.
        j["value"] = call.value ? Json(shortest(*call.value)) : Json(nullptr);
    }
    if (call.kind != AppEventCall::Kind::Activate) {
        Json params = Json::object();
        // A key given twice keeps its first position and takes the last value.
        for (const auto& [key, value] : call.params) params[key] = value;
        j["params"] = std::move(params);
    }
    j["time"] = utcText(when);
    // Without indentation the object stays on one line, as line breaks inside strings are escaped.
    // Invalid UTF-8 is replaced instead of making dump throw.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

class DesktopStore : public AppEventsStore {
public:
    explicit DesktopStore(const std::filesystem::path& dataDirectory) : file_(dataDirectory / "analytics") {}
    void store(const AppEventCall& call, Clock::time_point when) override { file_.append(fileLine(call, when)); }

private:
    AppEventsFile file_;
};

} // namespace

const char* callName(AppEventCall::Kind kind) {
    switch (kind) {
    case AppEventCall::Kind::Activate: return "activate";
    case AppEventCall::Kind::Purchase: return "purchase";
    case AppEventCall::Kind::Event: return "event";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::unique_ptr<AppEventsStore> makeDesktopAppEvents(const std::filesystem::path& dataDirectory) {
    return std::make_unique<DesktopStore>(dataDirectory);
}

bool AppEvents::IsInitialized(const eng::Engine& engine) {
    const auto* d = findDriver<AppEventsDriver>(engine);
    return d && d->initialised;
}

void AppEvents::Init(eng::Engine& engine, std::function<void()> onInitComplete) {
    driverOf<AppEventsDriver>(engine).startInit(std::move(onInitComplete));
}

void AppEvents::ActivateApp(eng::Engine& engine) { record(engine, AppEventCall{}); }

void AppEvents::LogPurchase(eng::Engine& engine, float amount, std::string currency, AppEventParameters params) {
    AppEventCall call;
    call.kind = AppEventCall::Kind::Purchase;
    call.amount = amount;
    call.currency = std::move(currency);
    call.params = std::move(params);
    record(engine, std::move(call));
}

void AppEvents::LogAppEvent(eng::Engine& engine, std::string name, std::optional<float> valueToSum,
                            AppEventParameters params) {
    AppEventCall call;
    call.kind = AppEventCall::Kind::Event;
    call.name = std::move(name);
    call.value = valueToSum;
    call.params = std::move(params);
    record(engine, std::move(call));
}

void AppEvents::use(eng::Engine& engine, std::unique_ptr<AppEventsStore> store) {
    // Replacing a DesktopStore destroys the old one here, so the call blocks until its worker has
    // written what was queued.
    driverOf<AppEventsDriver>(engine).store = std::move(store);
}

void AppEvents::setRecorder(eng::Engine& engine, std::function<void(const AppEventCall&)> r) {
    engine.extension<Recorder>().hears = std::move(r);
}

// ---------------------------------------------------------------- the desktop file

struct AppEventsFile::Worker {
    std::filesystem::path folder, current, older;
    std::uintmax_t cap;
    std::function<void()> beforeWrite;

    std::mutex mutex;
    // wake tells the worker of new lines or a stop; idle tells flush that a batch is done.
    std::condition_variable wake, idle;
    std::deque<std::string> queue;
    // True while a batch has left the queue but is not yet written; without it flush would see an
    // empty queue and return too early.
    bool busy = false;
    bool stop = false;

    // The worker's own; the main thread never reaches them.
    std::ofstream out;
    std::uintmax_t size = 0;
    bool opened = false;

    std::thread thread; // last: starts once everything above is ready

    // Members are initialised in declaration order: f is moved into folder first, so the two paths
    // are built from the member, not from the parameter.
    Worker(std::filesystem::path f, std::uintmax_t c, std::function<void()> hook)
        : folder(std::move(f)), current(folder / "events.jsonl"), older(folder / "events.1.jsonl"), cap(c),
          beforeWrite(std::move(hook)), thread([this] { run(); }) {}

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stop || !queue.empty(); });
            if (queue.empty()) return; // stopping, everything written
            std::deque<std::string> lines;
            // Takes the whole batch in one swap and then writes it unlocked, so append never waits
            // for the disk.
            lines.swap(queue);
            busy = true;
            lock.unlock();
            for (const auto& line : lines) write(line);
            // Must come before busy is cleared, or flush could return with lines still in the
            // stream's buffer.
            out.flush();
            lock.lock();
            busy = false;
            idle.notify_all();
        }
    }

    void open() {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const auto existing = std::filesystem::file_size(current, ec);
        // A file left by an earlier run counts towards the cap; a missing one sets ec and counts
        // as 0.
        size = ec ? 0 : existing;
        out.open(current, std::ios::binary | std::ios::app);
        opened = true;
    }

    void write(const std::string& line) {
        if (beforeWrite) beforeWrite();
        if (!opened) open();
        const std::uintmax_t bytes = line.size() + 1;
        // With a cap of 100 and 90 bytes written, a 9-character line plus its line break fits
        // exactly, while a 10-character one rotates first. The size > 0 test lets an overlong line
        // into an empty file instead of rotating for nothing.
        if (size > 0 && size + bytes > cap) {
            // Closing first pushes buffered lines into the file before it is renamed.
            out.close();
            std::error_code ec;
            std::filesystem::rename(current, older, ec); // replaces the older file
            out.open(current, std::ios::binary | std::ios::trunc);
            size = 0;
        }
        out << line << '\n';
        // A failed write is not counted, so size follows only what the stream accepted.
        if (out) size += bytes;
    }
};

// current_ and older_ are declared before worker_, so both are built before folder is moved away.
AppEventsFile::AppEventsFile(std::filesystem::path folder, std::uintmax_t capBytes, std::function<void()> beforeWrite)
    : current_(folder / "events.jsonl"), older_(folder / "events.1.jsonl"),
      worker_(std::make_unique<Worker>(std::move(folder), capBytes, std::move(beforeWrite))) {}

AppEventsFile::~AppEventsFile() {
    {
        // Setting stop under the mutex keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(worker_->mutex);
        worker_->stop = true;
    }
    worker_->wake.notify_one();
    // run returns only once the queue is empty, so the join also waits for the remaining lines.
    worker_->thread.join();
}

void AppEventsFile::append(std::string line) {
    {
        std::lock_guard lock(worker_->mutex);
        worker_->queue.push_back(std::move(line));
    }
    // Notified after the lock is released, so the woken worker does not block on it straight away.
    worker_->wake.notify_one();
}

void AppEventsFile::flush() {
    std::unique_lock lock(worker_->mutex);
    // Lines that another thread appends during the wait are waited for as well, since the queue
    // must be seen empty.
    worker_->idle.wait(lock, [&] { return worker_->queue.empty() && !worker_->busy; });
}

} // namespace sdk
