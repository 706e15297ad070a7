// SPDX-License-Identifier: MIT
#include "sdk/DesktopNotifications.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "sdk/DesktopBus.h"
#include "sdk/NotificationJson.h"

namespace sdk {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kBadgeFile = "notification-badge";
constexpr const char* kReminderFile = "reminder.json";
constexpr const char* kDueFile = "reminder-due.json";
constexpr std::int64_t kDaySeconds = 86400;

// Nothing only when the file cannot be opened; an empty file gives an empty string.
std::optional<std::string> readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<Json> readJson(const fs::path& file) {
    const auto text = readText(file);
    if (!text) return std::nullopt;
    // The false turns exceptions off, so broken text comes back as discarded. Other JSON than an
    // object is refused too, since the readers look fields up by key.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Written beside and renamed over, so a reader never sees half a file. Empty when it worked.
std::string writeText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path part = file.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed here so that a full disk shows before the rename, and the block closes the
        // stream before the file is moved.
        if (!out.flush()) return "cannot write " + part.string();
    }
    fs::rename(part, file, ec);
    return ec ? "cannot write " + file.string() + ": " + ec.message() : std::string();
}

// Errors are dropped, as a file that is not there needs no removing.
void removeFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

// One ExecStart= word: quoted, with systemd's specifiers and variables kept literal.
std::string execWord(const std::string& word) {
    // The quotes keep a path with spaces one word: /opt/my 5% game becomes "/opt/my 5%% game".
    std::string out = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        if (c == '$') out += '$';
        out += c;
    }
    return out + "\"";
}

std::int64_t systemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Entries that are not strings are left out one by one, so a damaged one does not cost the others.
NotificationData dataOf(const Json& reminder) {
    NotificationData data;
    if (const auto it = reminder.find("data"); it != reminder.end() && it->is_object())
        for (const auto& [key, value] : it->items())
            if (value.is_string()) data[key] = value.get<std::string>();
    return data;
}

// A missing key and a value of the wrong type both give the fallback, so a damaged file cannot
// throw out of a job and end the worker.
template <class T>
T field(const Json& j, const char* key, T fallback) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    try {
        return it->get<T>();
    } catch (const Json::exception&) {
        return fallback;
    }
}

} // namespace

fs::path userUnitDirectory(const DesktopNotificationsConfig& config) {
    fs::path home = config.configHome;
    if (home.empty()) {
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
            home = xdg;
        else if (const char* h = std::getenv("HOME"); h && *h)
            home = fs::path(h) / ".config";
    }
    return home / "systemd" / "user";
}

std::optional<std::string> timerUnitText(std::int64_t firstAt, std::int64_t intervalSeconds) {
    if (intervalSeconds > 0 && intervalSeconds != kDaySeconds) return std::nullopt;
    const std::time_t t = static_cast<std::time_t>(firstAt);
    std::tm utc{};
    if (!gmtime_r(&t, &utc)) return std::nullopt;
    const int year = utc.tm_year + 1900, month = utc.tm_mon + 1;
    char time[32], date[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d UTC", utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, utc.tm_mday);
    std::ostringstream o;
    o << "# Written by Archery for its reminder notification; the game's \"Reminders\" setting\n"
         "# (0) disables and deletes it.\n"
         "[Unit]\n"
         "Description=Archery reminder\n"
         "\n"
         "[Timer]\n";
    if (intervalSeconds <= 0) {
        o << "OnCalendar=" << date << " " << time << "\n";
    } else {
        // Every day at the first time's time of day, from that day on: the rest of its month,
        // the rest of its year, the years after. Calendar times do not move when the timer is
        // started again (each login), and a day missed while off is caught up once (Persistent).
        o << "OnCalendar=" << date << "..31 " << time << "\n";
        if (month < 12)
            o << "OnCalendar=" << year << "-" << std::setw(2) << std::setfill('0') << month + 1 << "..12-* " << time
              << "\n";
        o << "OnCalendar=" << year + 1 << "/1-*-* " << time << "\n";
    }
    o << "AccuracySec=1min\n"
      << "Persistent=true\n"
      << "Unit=" << kServiceUnit << "\n"
      << "\n"
         "[Install]\n"
         "WantedBy=timers.target\n";
    return o.str();
}

std::optional<std::string> serviceUnitText(const fs::path& executable, const fs::path& dataDirectory) {
    // A unit is read line by line, and no quoting keeps a newline in a path from starting a
    // line of its own (a second ExecStart=, say): such a path is not written at all.
    for (const fs::path* path : {&executable, &dataDirectory})
        for (const unsigned char c : path->string())
            if (c < 0x20 || c == 0x7f) return std::nullopt;
    return std::string("# Written by Archery: posts its reminder notification and exits.\n"
                       "[Unit]\n"
                       "Description=Archery reminder notification\n"
                       "\n"
                       "[Service]\n"
                       "Type=oneshot\n"
                       "# The game a click on the reminder starts outlives this service's end.\n"
                       "KillMode=process\n"
                       "ExecStart=") +
           execWord(executable.string()) + " --post-reminder --data-dir " + execWord(dataDirectory.string()) + "\n";
}

// The worker: a queue of jobs done in order on one thread, and what they leave for the main thread.
struct DesktopNotifications::Worker {
    explicit Worker(DesktopNotificationsConfig c) : config(withClock(std::move(c))) {}

    // Fills in the clock before config becomes const, so the jobs can call config.now() without a
    // check.
    static DesktopNotificationsConfig withClock(DesktopNotificationsConfig c) {
        if (!c.now) c.now = systemNow;
        return c;
    }

    const DesktopNotificationsConfig config;
    // Atomic because the main thread reads it while jobs write it.
    std::atomic<int> badge{0};

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }

    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
                // Reached with an empty queue only after finish(), so jobs queued before the stop
                // are still done.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                // Set under the same lock as the pop; otherwise settle could see an empty queue
                // and no work while the job is about to run.
                busy_ = true;
            }
            // Runs without the lock: jobs call log(), which takes the same mutex, and post() must
            // not wait for a slow bus.
            job();
            {
                std::lock_guard lock(mutex_);
                busy_ = false;
            }
            idle_.notify_all();
        }
    }

    void finish() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
    }

    // False when the limit passes first. The queue must be empty and the last job finished.
    bool settle(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return idle_.wait_for(lock, limit, [&] { return jobs_.empty() && !busy_; });
    }

    // Log lines for the main thread.
    void log(eng::LogLevel level, std::string text) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(level, std::move(text));
    }
    std::vector<std::pair<eng::LogLevel, std::string>> takeLines() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

    // --- worker thread only below

    fs::path data(const char* name) const { return config.dataDirectory / name; }

    // Connects at first use and keeps the result even if it failed, so the warning appears once
    // and there is no second attempt by this worker.
    DesktopBus& bus() {
        if (!bus_) {
            bus_ = connectDesktopBus(config.busAddress);
            if (!bus_->connected()) log(eng::LogLevel::Warning, "notifications: " + bus_->error());
        }
        return *bus_;
    }

    void loadBadge() {
        const auto text = readText(data(kBadgeFile));
        if (!text) return;
        try {
            badge = std::stoi(*text);
        } catch (const std::exception&) {
            log(eng::LogLevel::Warning,
                "notifications: " + data(kBadgeFile).string() + " is not a number; the badge reads 0");
        }
    }

    void setBadge(int n) {
        if (const auto e = writeText(data(kBadgeFile), std::to_string(n) + "\n"); !e.empty())
            log(eng::LogLevel::Warning, "notifications: " + e);
        if (!bus().connected()) return;
        if (const auto e = bus().emitBadge(n); !e.empty())
            log(eng::LogLevel::Warning, "notifications: the badge: " + e);
    }

    // Posts the stored reminder, which the service numbers id, and sets its badge.
    bool postReminder(const Json& reminder, std::uint32_t& id) {
        if (!bus().connected()) return false;
        const auto e = bus().notify(field<std::string>(reminder, "title", ""), field<std::string>(reminder, "text", ""),
                                    dataOf(reminder), id);
        if (!e.empty()) {
            log(eng::LogLevel::Warning, "notifications: the reminder could not be posted: " + e);
            return false;
        }
        const int n = field<int>(reminder, "badge", 0);
        badge = n;
        setBadge(n);
        return true;
    }

    bool systemdAnswers() {
        if (!bus().connected()) return false;
        std::string e;
        const bool owned = bus().hasOwner("org.freedesktop.systemd1", e);
        // An empty text with no owner just means that no manager runs, which is not worth a
        // warning.
        if (!e.empty()) log(eng::LogLevel::Warning, "notifications: " + e);
        return owned;
    }

    // The schedule kept after the game ends: the timer, or the due time where no manager answers.
    void arm(std::int64_t first, std::int64_t interval) {
        const std::int64_t firstAt = config.now() + first;
        const auto timer = timerUnitText(firstAt, interval);
        const auto service = serviceUnitText(config.executable, config.dataDirectory);
        // Units of an earlier schedule would post at other times or for another folder: they go.
        if (!timer || !service) removeUnits();
        if (!timer)
            log(eng::LogLevel::Warning, "notifications: a timer cannot repeat every " + std::to_string(interval) +
                                            " s; the reminder is kept in reminder-due.json in the data folder");
        if (!service)
            log(eng::LogLevel::Warning, "notifications: the path of the game or of its data folder holds a control "
                                        "character, which a systemd unit cannot carry; the reminder is kept in "
                                        "reminder-due.json in the data folder");
        if (timer && service && systemdAnswers() && armTimer(*timer, *service)) {
            removeFile(data(kDueFile));
            log(eng::LogLevel::Info, std::string("notifications: the reminder is scheduled by ") + kTimerUnit);
            return;
        }
        Json due;
        due["due"] = firstAt;
        due["interval"] = interval;
        if (const auto e = writeText(data(kDueFile), due.dump() + "\n"); !e.empty())
            log(eng::LogLevel::Warning, "notifications: " + e);
        else if (timer && service)
            log(eng::LogLevel::Info,
                "notifications: no systemd user manager; the reminder is kept in " + data(kDueFile).string());
    }

    bool armTimer(const std::string& timer, const std::string& service) {
        const fs::path units = userUnitDirectory(config);
        for (const auto& [name, text] : {std::pair{kTimerUnit, timer}, std::pair{kServiceUnit, service}}) {
            if (const auto e = writeText(units / name, text); !e.empty()) {
                log(eng::LogLevel::Warning, "notifications: " + e);
                return false;
            }
        }
        std::string e = bus().reloadUnits();
        if (e.empty()) e = bus().enableUnit(kTimerUnit);
        // A timer already running keeps its old times until it is started again.
        if (e.empty()) bus().stopUnit(kTimerUnit);
        if (e.empty()) e = bus().startUnit(kTimerUnit);
        if (e.empty()) return true;
        log(eng::LogLevel::Warning, "notifications: the systemd user manager refused the reminder: " + e);
        removeUnits();
        return false;
    }

    void removeUnits() {
        const fs::path units = userUnitDirectory(config);
        std::error_code ec;
        // Remembered before the files are deleted, because the reload at the end depends on it
        // too. Without units the manager is not asked at all.
        const bool present = fs::exists(units / kTimerUnit, ec) || fs::exists(units / kServiceUnit, ec);
        if (present && systemdAnswers()) {
            // Stopped and disabled while the unit files still exist; the reload after their
            // removal makes the manager forget them.
            bus().stopUnit(kTimerUnit);
            if (const auto e = bus().disableUnit(kTimerUnit); !e.empty())
                log(eng::LogLevel::Warning, "notifications: disabling the reminder: " + e);
        }
        removeFile(units / kTimerUnit);
        removeFile(units / kServiceUnit);
        if (present && systemdAnswers()) bus().reloadUnits();
    }

    // At the start: a reminder kept in the data directory whose time has come is posted, and
    // its time moved on past now.
    void postDue() {
        auto due = readJson(data(kDueFile));
        if (!due) return;
        const std::int64_t now = config.now();
        std::int64_t at = field<std::int64_t>(*due, "due", 0);
        const std::int64_t interval = field<std::int64_t>(*due, "interval", 0);
        if (now < at) return;
        // Posted by the game itself, which is open: nobody waits for a click.
        std::uint32_t id = 0;
        if (const auto reminder = readJson(data(kReminderFile))) postReminder(*reminder, id);
        if (interval <= 0) {
            removeFile(data(kDueFile));
            return;
        }
        at += ((now - at) / interval + 1) * interval;
        (*due)["due"] = at;
        if (const auto e = writeText(data(kDueFile), due->dump() + "\n"); !e.empty())
            log(eng::LogLevel::Warning, "notifications: " + e);
    }

    void setAllowed(bool allowed) {
        // Read before they are replaced, as only a change from off to on arms the stored reminder;
        // a repeated "on" would start its countdown again.
        const bool wasTold = told_;
        const bool was = allowed_;
        told_ = true;
        allowed_ = allowed;
        if (!allowed) {
            // The stored reminder itself stays, so that switching back on has something to arm.
            removeUnits();
            removeFile(data(kDueFile));
            return;
        }
        // Turned back on while the game runs: the reminder scheduled before comes back.
        if (wasTold && !was)
            if (const auto reminder = readJson(data(kReminderFile)))
                arm(field<std::int64_t>(*reminder, "first", 0), field<std::int64_t>(*reminder, "interval", 0));
    }

    bool allowed() const { return allowed_; }

private:
    // Guards the queue, the log lines and the two flags stop_ and busy_. The bus, told_ and
    // allowed_ are touched by jobs alone and need no lock.
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::pair<eng::LogLevel, std::string>> lines_;
    bool stop_ = false;
    bool busy_ = false;
    std::unique_ptr<DesktopBus> bus_;
    bool told_ = false, allowed_ = true;
    friend class DesktopNotifications;
    std::thread thread_;
};

DesktopNotifications::DesktopNotifications(DesktopNotificationsConfig config)
    : worker_(std::make_shared<Worker>(std::move(config))) {
    // Started after the Worker is fully built, since run() uses its members. The plain pointer
    // holds because the destructor joins the thread before letting go of the Worker.
    worker_->thread_ = std::thread([w = worker_.get()] { w->run(); });
    // Queued first, so the stored badge is read before any other job runs.
    worker_->post([w = worker_.get()] { w->loadBadge(); });
}

DesktopNotifications::~DesktopNotifications() {
    worker_->finish();
    worker_->thread_.join();
    // After the join no job can add lines, so this writes the last warnings.
    frameStep();
}

// Returns before the job has run, so true says nothing about the bus. Reminders switched off by an
// earlier call are respected, as that job comes first.
bool DesktopNotifications::initialize() {
    worker_->post([w = worker_.get()] {
        if (w->bus().connected() && w->allowed()) w->postDue();
    });
    return true;
}

int DesktopNotifications::badge() const { return worker_->badge; }

void DesktopNotifications::setBadge(int badge) {
    // Set at once, so badge() gives the new number straight away while the file and the launcher
    // follow on the worker.
    worker_->badge = badge;
    worker_->post([w = worker_.get(), badge] { w->setBadge(badge); });
}

void DesktopNotifications::scheduleRepeating(const RepeatingNotification& notification) {
    worker_->post([w = worker_.get(), notification] {
        if (const auto e = writeText(w->data(kReminderFile), notificationJson(notification).dump(2) + "\n");
            !e.empty()) {
            w->log(eng::LogLevel::Warning, "notifications: " + e);
            return;
        }
        if (w->allowed()) w->arm(notification.firstTriggerSeconds, notification.intervalSeconds);
    });
}

void DesktopNotifications::setRemindersAllowed(bool allowed) {
    worker_->post([w = worker_.get(), allowed] { w->setAllowed(allowed); });
}

void DesktopNotifications::frameStep() {
    for (auto& [level, text] : worker_->takeLines()) eng::Log::write(level, text);
}

bool DesktopNotifications::settle(std::chrono::milliseconds limit) { return worker_->settle(limit); }

int postStoredReminder(const DesktopNotificationsConfig& config) {
    DesktopNotifications::Worker w(config);
    const auto reminder = readJson(w.data(kReminderFile));
    bool posted = false;
    std::uint32_t id = 0;
    if (!reminder)
        eng::Log::warning("no reminder is stored in " + w.data(kReminderFile).string());
    else
        posted = w.postReminder(*reminder, id);
    for (auto& [level, text] : w.takeLines()) eng::Log::write(level, text);
    if (!posted) return 1;
    // The player may click it (the game starts) or close it (nothing to wait for).
    using End = DesktopBus::NotificationEnd;
    switch (w.bus().waitForNotification(id, config.clickWait)) {
    case End::Invoked: {
        const std::string e = config.launcher ? config.launcher(w.bus(), config) : launchGame(w.bus(), config);
        if (!e.empty()) eng::Log::warning("notifications: the game could not be started: " + e);
        break;
    }
    case End::Failed:
        eng::Log::warning("notifications: the bus failed while the reminder was shown; a click on it does nothing");
        break;
    case End::Closed:
    case End::TimedOut: break;
    }
    return 0;
}

namespace {

// The value of key in a desktop entry's [Desktop Entry] group; none when it is not there.
std::optional<std::string> desktopEntryValue(const std::string& entry, const std::string& key) {
    std::istringstream lines(entry);
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("[")) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || !line.starts_with(key)) continue;
        std::string_view rest = std::string_view(line).substr(key.size());
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        if (!rest.starts_with('=')) continue;
        rest.remove_prefix(1);
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        return std::string(rest);
    }
    return std::nullopt;
}

// The installed desktop entry: beside the executable first (a game installed to a prefix the
// desktop does not search still opens as itself), then where desktops look.
std::optional<fs::path> findDesktopEntry(const DesktopNotificationsConfig& config) {
    std::vector<fs::path> dirs{config.executable.parent_path().parent_path() / "share"};
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        dirs.emplace_back(home);
    else if (const char* h = std::getenv("HOME"); h && *h)
        dirs.push_back(fs::path(h) / ".local" / "share");
    const char* shared = std::getenv("XDG_DATA_DIRS");
    std::istringstream list(shared && *shared ? shared : "/usr/local/share:/usr/share");
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty()) dirs.emplace_back(dir);
    // A D-Bus activatable entry is named after the application's bus name; the game's own is
    // not (yet).
    for (const auto& dir : dirs)
        for (const char* name : {"io.github.archery.Archery.desktop", "archery.desktop"}) {
            std::error_code ec;
            const fs::path entry = dir / "applications" / name;
            if (fs::is_regular_file(entry, ec)) return entry;
        }
    return std::nullopt;
}

// Starts argv in a session of its own, not waited for: the game outlives --post-reminder and
// a Ctrl-C or hang-up meant for it. An error text, empty when the program runs.
std::string spawnDetached(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The exec's failure comes back through the pipe, which a successful exec closes.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return std::strerror(errno);
    const pid_t child = ::fork();
    if (child < 0) {
        const int e = errno;
        ::close(report[0]);
        ::close(report[1]);
        return std::strerror(e);
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        if (::fork() != 0) ::_exit(0);
        if (const int null = ::open("/dev/null", O_RDONLY); null >= 0) ::dup2(null, STDIN_FILENO);
        ::execv(argv[0], argv.data());
        const int e = errno;
        [[maybe_unused]] const auto n = ::write(report[1], &e, sizeof e);
        ::_exit(127);
    }
    ::close(report[1]);
    ::waitpid(child, nullptr, 0);
    int e = 0;
    ssize_t n;
    do n = ::read(report[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    ::close(report[0]);
    return n == static_cast<ssize_t>(sizeof e) ? args[0] + ": " + std::strerror(e) : std::string();
}

} // namespace

std::string launchGame(DesktopBus& bus, const DesktopNotificationsConfig& config) {
    if (const auto entry = findDesktopEntry(config)) {
        const auto text = readText(*entry).value_or("");
        // Only an entry named as a bus name can be activated (a bus name has two parts at least).
        if (desktopEntryValue(text, "DBusActivatable") == "true" &&
            entry->stem().string().find('.') != std::string::npos) {
            // The entry's name is the application's bus name; its object path that with '/' for
            // '.' and '_' for '-'.
            const std::string name = entry->stem().string();
            std::string path = "/" + name;
            for (char& c : path)
                if (c == '.')
                    c = '/';
                else if (c == '-')
                    c = '_';
            return bus.activateApplication(name, path);
        }
    }
    return spawnDetached({config.executable.string(), "--data-dir", config.dataDirectory.string()});
}

} // namespace sdk
