// SPDX-License-Identifier: MIT
// The desktop notifications on a private bus the test starts: the posted reminder and its
// hints, the launcher badge signal and the badge read back, the systemd user timer (its unit
// files and the manager's calls, against a fake manager), the player's "Reminders" switch, and
// the data-directory schedule where no user manager answers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "sdk/DesktopBus.h"
#include "sdk/DesktopNotifications.h"
#include "sdk/LocalNotifications.h"
#include "tests/sdk/DbusFixture.h"
#include "tests/support/HungBus.h"
#include "tests/support/TempDir.h"

namespace testing_sdk {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBanner =
    "https://promotion.quivergames.example/games/android/notificationbanner/io.github.archery.webp";

// A file that is missing or cannot be opened reads as "", so a comparison with expected text fails
// and a JSON parse of the result throws, which gtest reports as a failure.
std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The numbers the tests calculate with: first after 1800 s (half an hour), then at intervals of
// 86400 s (a day), with badge 1. On the systemd side they become OnActiveSec and OnUnitActiveSec,
// on the data-directory side a due time of clock + 1800.
sdk::RepeatingNotification reminder() {
    sdk::RepeatingNotification n;
    n.firstTriggerSeconds = 1800;
    n.intervalSeconds = 86400;
    n.title = "Archery";
    n.text = "Your bow is waiting";
    n.id = 2;
    n.data = {{"image_url", kBanner}};
    n.profile = "default";
    n.badge = 1;
    return n;
}

class NotificationsDbusTest : public ::testing::Test {
protected:
    testing_support::TempDir dir{"notify"};
    eng::LogCapture log;
    std::unique_ptr<PrivateBus> bus;
    std::unique_ptr<FakeDesktop> desktop;
    // The layer's time in seconds, read through the callback in config(). A test moves it by
    // assignment, so a day passes without waiting.
    std::int64_t clock = 1'700'000'000;

    void SetUp() override { eng::Log::setStderrEnabled(false); }

    // The private bus and the fake desktop, with or without a systemd user manager on it.
    void startDesktop(bool withSystemd) {
        // The bus comes first because the fake desktop connects to its address.
        bus = std::make_unique<PrivateBus>();
        ASSERT_FALSE(bus->address().empty()) << "dbus-daemon did not start";
        desktop = std::make_unique<FakeDesktop>(bus->address(), withSystemd);
        ASSERT_TRUE(desktop->ok()) << "the fake desktop could not take its names";
    }

    sdk::DesktopNotificationsConfig config() {
        sdk::DesktopNotificationsConfig c;
        c.busAddress = bus ? bus->address() : std::string();
        c.configHome = dir.path() / "config";
        c.dataDirectory = dir.path() / "data";
        c.executable = dir.path() / "bin" / "archery";
        c.now = [this] { return clock; };
        // Nobody clicks a posted reminder unless the test does.
        c.clickWait = 0ms;
        return c;
    }
    std::unique_ptr<sdk::DesktopNotifications> layer() { return std::make_unique<sdk::DesktopNotifications>(config()); }
    static void settle(sdk::DesktopNotifications& n) { ASSERT_TRUE(n.settle(10s)) << "the worker did not finish"; }

    void clearDir() const {
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    }
    fs::path units() const { return dir.path() / "config" / "systemd" / "user"; }
    fs::path data(const char* name) const { return dir.path() / "data" / name; }
};

TEST_F(NotificationsDbusTest, TheStoredReminderIsPostedWithTheGamesIconAndItsBannerAsAHint) {
    startDesktop(false);
    auto n = layer();
    ASSERT_TRUE(n->initialize());
    n->scheduleRepeating(reminder());
    settle(*n);
    n.reset();

    EXPECT_EQ(sdk::postStoredReminder(config()), 0);
    const auto posted = desktop->posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].app, "Archery");
    EXPECT_EQ(posted[0].replaces, 0u);
    EXPECT_EQ(posted[0].icon, "archery");
    EXPECT_EQ(posted[0].summary, "Archery");
    EXPECT_EQ(posted[0].body, "Your bow is waiting");
    // A click opens the game: the default action, labelled where it shows as a button.
    EXPECT_EQ(posted[0].actions, (std::vector<std::string>{"default", "Play"}));
    EXPECT_EQ(posted[0].hints,
              (std::map<std::string, std::string>{{"desktop-entry", "archery"}, {"x-archery-image-url", kBanner}}));
    EXPECT_EQ(posted[0].timeout, -1);
    // The reminder's badge goes up with it.
    ASSERT_TRUE(waitFor([&] { return !desktop->badges().empty(); }));
    EXPECT_EQ(desktop->badges().back().count, 1);
    EXPECT_EQ(readFile(data("notification-badge")), "1\n");
}

// --post-reminder waits for the player: a click on its reminder (the default action) starts the
// game, a closing ends the wait at once, and with neither the wait ends when its time is up.
// What the service says of other notifications, and other actions, changes nothing.
TEST_F(NotificationsDbusTest, AClickOnThePostedReminderStartsTheGameAndAClosingEndsTheWaitAtOnce) {
    using Clock = std::chrono::steady_clock;
    enum Player { Clicks, Closes, DoesNothing };
    const struct {
        const char* name;
        Player player;
        int launches;
    } cases[] = {{"a click", Clicks, 1}, {"a closing", Closes, 0}, {"nothing", DoesNothing, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearDir();
        startDesktop(false);
        {
            auto n = layer();
            n->scheduleRepeating(reminder());
            settle(*n);
        }
        std::atomic<int> launches{0};
        fs::path launchedFor;
        auto cfg = config();
        cfg.clickWait = c.player == DoesNothing ? 500ms : std::chrono::milliseconds(10min);
        cfg.launcher = [&](sdk::DesktopBus&, const sdk::DesktopNotificationsConfig& config) {
            launchedFor = config.dataDirectory;
            ++launches;
            return std::string();
        };
        std::atomic<bool> done{false};
        int status = -1;
        Clock::time_point ended;
        std::thread post([&] {
            status = sdk::postStoredReminder(cfg);
            ended = Clock::now();
            done = true;
        });
        const bool shown = waitFor([&] { return !desktop->posted().empty(); });
        const auto start = Clock::now();
        if (!shown) post.join();
        ASSERT_TRUE(shown);
        const std::uint32_t id = 1; // the fake service numbers from 1
        // Another notification's click and closing, and another action on this one.
        desktop->invokeAction(id + 1, "default");
        desktop->closeNotification(id + 1, 2);
        desktop->invokeAction(id, "settings");
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(done) << "ended by what was not about its reminder's default action";
        const auto told = Clock::now();
        if (c.player == Clicks) desktop->invokeAction(id, "default");
        if (c.player == Closes) desktop->closeNotification(id, 2);
        post.join();
        EXPECT_EQ(status, 0);
        EXPECT_EQ(launches, c.launches);
        if (c.launches) {
            EXPECT_EQ(launchedFor, dir.path() / "data");
        }
        if (c.player == DoesNothing) {
            // Seen posted up to a poll's 5 ms (and a busy machine's more) after the wait began.
            EXPECT_GE(ended - start, 450ms) << "the wait was cut short";
        }
        EXPECT_LT(ended - told, 3s) << "the wait went on after it had ended";
        desktop.reset();
        bus.reset();
    }
}

// The game starts as its installed desktop entry says: by D-Bus activation where it says
// DBusActivatable=true and is named after the bus name it activates, else as the executable
// with its data folder. The entry beside the executable counts first.
TEST_F(NotificationsDbusTest, TheGameStartsAsItsInstalledDesktopEntrySays) {
    const struct {
        const char* entry; // in <prefix>/share/applications; empty: none
        const char* dbusActivatable;
        bool activated;
    } cases[] = {
        {"", "", false},
        {"archery.desktop", "", false},
        {"archery.desktop", "true", false}, // no bus name to activate
        {"io.github.archery.Archery.desktop", "false", false},
        {"io.github.archery.Archery.desktop", "true", true},
    };
    // Where desktops look, empty: only the entry beside the executable is found.
    const fs::path shared = dir.path() / "xdg";
    ASSERT_EQ(setenv("XDG_DATA_HOME", shared.c_str(), 1), 0);
    ASSERT_EQ(setenv("XDG_DATA_DIRS", shared.c_str(), 1), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " DBusActivatable=" + c.dbusActivatable);
        clearDir();
        startDesktop(false);
        ASSERT_TRUE(desktop->serveApplication("io.github.archery.Archery", "/io/github/archery/Archery"));
        const fs::path exe = dir.path() / "bin" / "archery";
        fs::create_directories(exe.parent_path());
        std::ofstream(exe) << "#!/bin/sh\necho \"$@\" > \"$0.started\"\n";
        fs::permissions(exe, fs::perms::owner_all);
        if (*c.entry) {
            const fs::path apps = dir.path() / "share" / "applications";
            fs::create_directories(apps);
            std::ofstream(apps / c.entry) << "[Desktop Entry]\nType=Application\nName=Archery\nExec=archery\n"
                                          << (*c.dbusActivatable ? "DBusActivatable=" : "") << c.dbusActivatable
                                          << "\n[Desktop Action Play]\nDBusActivatable=true\n";
        }
        auto desktopBus = sdk::connectDesktopBus(bus->address());
        EXPECT_EQ(sdk::launchGame(*desktopBus, config()), "");
        if (c.activated) {
            EXPECT_EQ(desktop->activations(), 1);
            std::this_thread::sleep_for(100ms);
            EXPECT_FALSE(fs::exists(dir.path() / "bin" / "archery.started")) << "started twice";
        } else {
            ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path() / "bin" / "archery.started"); }, 10s));
            EXPECT_TRUE(waitFor(
                [&] {
                    return readFile(dir.path() / "bin" / "archery.started") ==
                           "--data-dir " + (dir.path() / "data").string() + "\n";
                },
                10s))
                << readFile(dir.path() / "bin" / "archery.started");
            EXPECT_EQ(desktop->activations(), 0);
        }
        desktopBus.reset();
        desktop.reset();
        bus.reset();
    }
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DATA_DIRS");
    // A program that cannot be run is said so.
    startDesktop(false);
    auto desktopBus = sdk::connectDesktopBus(bus->address());
    auto c = config();
    c.executable = dir.path() / "no-such-game";
    EXPECT_NE(sdk::launchGame(*desktopBus, c).find("No such file"), std::string::npos);
}

// The data directory is fresh and no layer has scheduled anything; the result is then 1, where a
// posted reminder gives 0.
TEST_F(NotificationsDbusTest, NothingStoredPostsNothingAndFails) {
    startDesktop(false);
    EXPECT_EQ(sdk::postStoredReminder(config()), 1);
    EXPECT_TRUE(desktop->posted().empty());
}

TEST_F(NotificationsDbusTest, TheBadgeIsSignalledToTheLauncherEntryAndReadBackAtTheNextStart) {
    startDesktop(false);
    // Zero hides the badge and the other counts show it. The final 2 after the 0 proves that a
    // hidden badge becomes visible again.
    const struct {
        int badge;
        bool visible;
    } cases[] = {{3, true}, {1, true}, {0, false}, {2, true}};
    auto n = layer();
    for (const auto& c : cases) n->setBadge(c.badge);
    // Read before settle(), so the new value must not depend on the worker having sent or stored
    // it.
    EXPECT_EQ(n->badge(), 2) << "the last one set, at once";
    settle(*n);
    // Four settings must give four signals in the same order; merging quick changes into one
    // signal would fail here.
    ASSERT_TRUE(waitFor([&] { return desktop->badges().size() == std::size(cases); }));
    const auto badges = desktop->badges();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].badge);
        EXPECT_EQ(badges[i].path, sdk::kLauncherEntryPath);
        EXPECT_EQ(badges[i].uri, "application://archery.desktop");
        EXPECT_EQ(badges[i].count, cases[i].badge);
        EXPECT_EQ(badges[i].visible, cases[i].visible);
    }
    // With the first layer destroyed, the 2 read below can come only from stored state.
    n.reset();
    auto next = layer();
    settle(*next);
    EXPECT_EQ(next->badge(), 2);
}

// A bus that takes the connection and never answers costs the worker one call's 2 s bound;
// every later call fails at once, the reminder is kept in the data folder, and the layer's end
// does not wait on the bus.
TEST_F(NotificationsDbusTest, ABusThatNeverAnswersCostsOneBoundedCall) {
    using Clock = std::chrono::steady_clock;
    testing_support::HungBus hung;
    ASSERT_FALSE(hung.address().empty());
    auto c = config();
    c.busAddress = hung.address();
    const auto start = Clock::now();
    auto n = std::make_unique<sdk::DesktopNotifications>(c);
    ASSERT_TRUE(n->initialize());
    n->scheduleRepeating(reminder());
    n->setBadge(3);
    n->scheduleRepeating(reminder());
    settle(*n);
    const auto settled = Clock::now() - start;
    EXPECT_GE(settled, 1900ms) << "the first call waited its bound";
    EXPECT_LT(settled, 4s) << "and only it";
    n.reset();
    EXPECT_LT(Clock::now() - start, 4500ms) << "the end does not wait on the bus";
    EXPECT_TRUE(fs::exists(data("reminder-due.json")));
    EXPECT_EQ(readFile(data("notification-badge")), "3\n");
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l == "notifications: the session bus did not answer in time";
    }));
}

TEST_F(NotificationsDbusTest, UnitTextsFollowTheScheduleAndQuoteTheCommand) {
    const std::string head = "# Written by Archery for its reminder notification; the game's \"Reminders\" setting\n"
                             "# (0) disables and deletes it.\n"
                             "[Unit]\nDescription=Archery reminder\n\n[Timer]\n";
    const std::string tail = "AccuracySec=1min\nPersistent=true\nUnit=archery-reminder.service\n\n"
                             "[Install]\nWantedBy=timers.target\n";
    const struct {
        std::int64_t firstAt, interval;
        const char* calendar; // empty: no timer can carry it
    } schedules[] = {
        // Daily from 2023-11-14 22:43:20 UTC: the rest of November, of the year, the years after.
        {1'700'001'800, 86400,
         "OnCalendar=2023-11-14..31 22:43:20 UTC\nOnCalendar=2023-12..12-* 22:43:20 UTC\n"
         "OnCalendar=2024/1-*-* 22:43:20 UTC\n"},
        // From 2023-12-31 23:59:59 UTC: December has no months after it.
        {1'704'067'199, 86400, "OnCalendar=2023-12-31..31 23:59:59 UTC\nOnCalendar=2024/1-*-* 23:59:59 UTC\n"},
        // Once only.
        {1'700'001'800, 0, "OnCalendar=2023-11-14 22:43:20 UTC\n"},
        // Not a day: a calendar timer cannot repeat it.
        {1'700'001'800, 3600, ""},
        {1'700'001'800, 86401, ""},
    };
    for (const auto& c : schedules) {
        SCOPED_TRACE(std::to_string(c.firstAt) + " every " + std::to_string(c.interval));
        const auto text = sdk::timerUnitText(c.firstAt, c.interval);
        if (*c.calendar)
            EXPECT_EQ(text, head + c.calendar + tail);
        else
            EXPECT_EQ(text, std::nullopt);
    }
    const struct {
        const char *exe, *data, *execStart;
    } cases[] = {
        {"/usr/bin/archery", "/home/p/.local/share/archery",
         "ExecStart=\"/usr/bin/archery\" --post-reminder --data-dir \"/home/p/.local/share/archery\"\n"},
        {"/opt/my games/archery", "/d/100%$HOME\"x\\",
         "ExecStart=\"/opt/my games/archery\" --post-reminder --data-dir \"/d/100%%$$HOME\\\"x\\\\\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exe);
        const std::string text = sdk::serviceUnitText(c.exe, c.data).value_or("");
        EXPECT_NE(text.find("[Service]\nType=oneshot\n"), std::string::npos) << text;
        // Else the game a click starts goes down with the service.
        EXPECT_NE(text.find("\nKillMode=process\n"), std::string::npos) << text;
        EXPECT_NE(text.find(c.execStart), std::string::npos) << text;
    }
    // A control character in either path could start a line of its own: no unit is written.
    const struct {
        const char *exe, *data;
    } refused[] = {
        {"/usr/bin/archery", "/d\n[Service]\nExecStart=/bin/sh -c evil"},
        {"/usr/bin/archery", "/d\rExecStart=x"},
        {"/usr/bin/archery", "/d\x1b[2J"},
        {"/usr/bin/archery", "/d\x7f"},
        {"/usr/bin/arch\nery", "/d"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.exe) + " " + c.data));
        EXPECT_EQ(sdk::serviceUnitText(c.exe, c.data), std::nullopt);
    }
    // The first byte past the control characters, and the last byte below DEL, are plain.
    EXPECT_NE(sdk::serviceUnitText("/usr/bin/archery", "/d x~"), std::nullopt);
}

// A data folder whose name a unit cannot carry: no unit, an earlier one taken down, and the
// reminder kept in the folder, as without a user manager.
TEST_F(NotificationsDbusTest, ADataFolderNamedWithANewlineGetsNoUnitAndKeepsItsReminderItself) {
    startDesktop(true);
    fs::create_directories(units());
    std::ofstream(units() / "archery-reminder.service") << "[Service]\nExecStart=/old\n";
    auto c = config();
    c.dataDirectory = dir.path() / "data\n[Service]\nExecStart=/bin/sh -c evil";
    auto n = std::make_unique<sdk::DesktopNotifications>(c);
    n->initialize();
    n->scheduleRepeating(reminder());
    settle(*n);
    n->frameStep();
    EXPECT_FALSE(fs::exists(units() / "archery-reminder.service"));
    EXPECT_FALSE(fs::exists(units() / "archery-reminder.timer"));
    for (const auto& call : desktop->calls()) EXPECT_NE(call.method, "StartUnit") << call.unit;
    const auto kept = nlohmann::json::parse(readFile(c.dataDirectory / "reminder-due.json"));
    EXPECT_EQ(kept["due"], clock + 1800);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.find("a systemd unit cannot carry") != l.npos; }),
              1);
}

TEST_F(NotificationsDbusTest, WithAUserManagerTheTimerIsWrittenEnabledAndStarted) {
    startDesktop(true);
    auto n = layer();
    n->initialize();
    n->scheduleRepeating(reminder());
    settle(*n);
    EXPECT_EQ(readFile(units() / "archery-reminder.timer"), sdk::timerUnitText(clock + 1800, 86400).value_or(""));
    EXPECT_EQ(readFile(units() / "archery-reminder.service"),
              sdk::serviceUnitText(dir.path() / "bin" / "archery", dir.path() / "data").value_or(""));
    EXPECT_EQ(desktop->callsOnce(4), (std::vector<ManagerCall>{{"Reload", ""},
                                                               {"EnableUnitFiles", "archery-reminder.timer"},
                                                               {"StopUnit", "archery-reminder.timer"},
                                                               {"StartUnit", "archery-reminder.timer"}}));
    EXPECT_FALSE(fs::exists(data("reminder-due.json")));
    const auto stored = nlohmann::json::parse(readFile(data("reminder.json")));
    EXPECT_EQ(stored["title"], "Archery");
    EXPECT_EQ(stored["data"]["image_url"], kBanner);
    n->frameStep();
    EXPECT_TRUE(log.contains("notifications: the reminder is scheduled by archery-reminder.timer"));
}

TEST_F(NotificationsDbusTest, TheWrittenUnitsPassSystemdsOwnCheck) {
    startDesktop(true);
    // The service's command must exist for the check.
    fs::create_directories(dir.path() / "bin");
    std::ofstream(dir.path() / "bin" / "archery") << "#!/bin/sh\nexit 0\n";
    fs::permissions(dir.path() / "bin" / "archery", fs::perms::owner_all);
    auto n = layer();
    n->initialize();
    n->scheduleRepeating(reminder());
    settle(*n);
    // Its own runtime folder: the check needs one, and the machine's is left alone.
    const fs::path runtime = dir.path() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string verify = "XDG_RUNTIME_DIR=" + runtime.string() +
                               " XDG_CONFIG_HOME=" + (dir.path() / "config").string() +
                               " systemd-analyze verify --user --man=no ";
    const fs::path out = dir.path() / "verify.txt";
    // A plain unit first: where that does not pass, systemd-analyze cannot check here.
    const fs::path plain = dir.path() / "plain.service";
    std::ofstream(plain) << "[Service]\nType=oneshot\nExecStart=/bin/true\n";
    if (std::system((verify + plain.string() + " >" + out.string() + " 2>&1").c_str()) != 0)
        GTEST_SKIP() << "systemd-analyze verify --user does not run here: " << readFile(out);
    const std::string units = (this->units() / "archery-reminder.timer").string() + " " +
                              (this->units() / "archery-reminder.service").string();
    EXPECT_EQ(std::system((verify + units + " >" + out.string() + " 2>&1").c_str()), 0) << readFile(out);
    EXPECT_EQ(readFile(out), "");
}

// The times the written timer elapses at, as systemd computes them from `base` (seconds since
// the epoch: the timer's activation, at a login, or the last time it fired): its next two.
std::vector<std::int64_t> timerElapses(const fs::path& timer, std::int64_t base, const fs::path& scratch) {
    std::string command = "TZ=UTC systemd-analyze calendar --iterations=2 --base-time=@" + std::to_string(base);
    std::istringstream lines(readFile(timer));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("OnCalendar=")) command += " '" + line.substr(11) + "'";
    const fs::path out = scratch / "calendar.txt";
    EXPECT_EQ(std::system((command + " >" + out.string() + " 2>&1").c_str()), 0) << readFile(out);
    std::vector<std::int64_t> at;
    std::istringstream printed(readFile(out));
    for (std::string line; std::getline(printed, line);) {
        const auto colon = line.find(": ");
        if (line.find("Next elapse:") == line.npos && line.find("Iter. #") == line.npos) continue;
        std::tm tm{};
        if (!strptime(line.c_str() + colon + 2, "%a %Y-%m-%d %H:%M:%S UTC", &tm)) continue;
        at.push_back(timegm(&tm));
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    if (at.size() > 2) at.resize(2);
    return at;
}

// The timer fires 30 minutes after it was scheduled and then every day at that time, however
// often it is started again (each login) and after days off; the data folder's schedule, where
// no user manager answers, keeps the same times. The schedules cross a month's, a year's and a
// leap day's end.
TEST_F(NotificationsDbusTest, TheTimerFiresThirtyMinutesAfterSchedulingThenDailyAsTheDataFolderDoes) {
    constexpr std::int64_t day = 86400;
    const std::int64_t scheduledAt[] = {1'700'000'000, 1'704'066'300 /* 2023-12-31 23:45 */,
                                        1'709'163'000 /* 2024-02-28 23:30 */};
    for (const std::int64_t at : scheduledAt) {
        SCOPED_TRACE(at);
        const std::int64_t first = at + 1800;
        clock = at;
        startDesktop(true);
        {
            auto n = layer();
            n->initialize();
            n->scheduleRepeating(reminder());
            settle(*n);
        }
        const fs::path timer = units() / "archery-reminder.timer";
        ASSERT_TRUE(fs::exists(timer));
        // From the schedule, a login before the first time, a second before it, on it, an hour
        // after it, and a start three days and a bit later.
        const struct {
            std::int64_t base, next;
        } starts[] = {{at, first},          {at + 600, first},           {first - 1, first},
                      {first, first + day}, {first + 3600, first + day}, {first + 3 * day + 5, first + 4 * day}};
        for (const auto& s : starts) {
            SCOPED_TRACE(s.base - first);
            EXPECT_EQ(timerElapses(timer, s.base, dir.path()), (std::vector<std::int64_t>{s.next, s.next + day}));
        }

        // The same schedule without a user manager, on a fresh data folder.
        desktop.reset();
        bus.reset();
        fs::remove_all(dir.path() / "data");
        fs::remove_all(dir.path() / "config");
        startDesktop(false);
        {
            auto n = layer();
            n->initialize();
            n->scheduleRepeating(reminder());
            settle(*n);
        }
        EXPECT_FALSE(fs::exists(timer));
        auto due = [&] {
            return nlohmann::json::parse(readFile(data("reminder-due.json")))["due"].get<std::int64_t>();
        };
        EXPECT_EQ(due(), first);
        for (const auto& s : {starts[3], starts[5]}) {
            clock = s.base;
            auto n = layer();
            n->initialize();
            settle(*n);
            EXPECT_EQ(due(), s.next) << "a start " << s.base - first << " s after the first time";
        }
        desktop.reset();
        bus.reset();
        fs::remove_all(dir.path() / "data");
    }
}

TEST_F(NotificationsDbusTest, RemindersOffInTheStoreTakesTheTimerDownAtOnceAndOnBringsItBack) {
    startDesktop(true);
    eng::Engine engine;
    auto& manager = sdk::LocalNotifications::managerOf(engine);
    manager.useImplementation(layer());
    auto& n = static_cast<sdk::DesktopNotifications&>(manager.implementation());
    ASSERT_TRUE(manager.Initialize());
    manager.ScheduleNotificationRepeating(1800, 86400, "Archery", "Come back", 2, {{"image_url", kBanner}}, "default",
                                          1, {});
    settle(n);
    ASSERT_TRUE(fs::exists(units() / "archery-reminder.timer"));
    const std::size_t before = desktop->callsOnce(4).size(); // the schedule's own calls

    engine.store().setInt(sdk::kRemindersKey, 0);
    engine.runFrame(0.25f);
    settle(n);
    EXPECT_FALSE(fs::exists(units() / "archery-reminder.timer"));
    EXPECT_FALSE(fs::exists(units() / "archery-reminder.service"));
    const auto calls = desktop->callsOnce(before + 3);
    EXPECT_EQ(std::vector<ManagerCall>(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (std::vector<ManagerCall>{{"StopUnit", "archery-reminder.timer"},
                                        {"DisableUnitFiles", "archery-reminder.timer"},
                                        {"Reload", ""}}));

    engine.store().setInt(sdk::kRemindersKey, 1);
    engine.runFrame(0.25f);
    settle(n);
    EXPECT_EQ(readFile(units() / "archery-reminder.timer"), sdk::timerUnitText(clock + 1800, 86400).value_or(""));
}

TEST_F(NotificationsDbusTest, RemindersOffAtStartPostsNothingAndSchedulesNothing) {
    startDesktop(false);
    eng::Engine engine;
    // Set before Initialize(), so the layer finds the switch off from the start. Without a manager
    // a schedule would show up as reminder-due.json, so its absence is the telling check.
    engine.store().setInt(sdk::kRemindersKey, 0);
    auto& manager = sdk::LocalNotifications::managerOf(engine);
    manager.useImplementation(layer());
    auto& n = static_cast<sdk::DesktopNotifications&>(manager.implementation());
    manager.Initialize();
    manager.ScheduleNotificationRepeating(1800, 86400, "Archery", "Come back", 2, {}, "default", 1, {});
    settle(n);
    EXPECT_FALSE(fs::exists(data("reminder-due.json")));
    EXPECT_FALSE(fs::exists(units() / "archery-reminder.timer"));
}

TEST_F(NotificationsDbusTest, WithoutAUserManagerTheScheduleIsKeptAndPostedWhenDueThenMovedOn) {
    startDesktop(false);
    {
        // The first run of the game: the layer ends with the block, and the later starts have only
        // the files.
        auto n = layer();
        n->initialize();
        n->scheduleRepeating(reminder());
        settle(*n);
    }
    EXPECT_FALSE(fs::exists(units() / "archery-reminder.timer")) << "no units without a manager";
    const std::int64_t due = clock + 1800;
    auto kept = [&] { return nlohmann::json::parse(readFile(data("reminder-due.json"))); };
    EXPECT_EQ(kept()["due"], due);
    EXPECT_EQ(kept()["interval"], 86400);

    // Later starts, in order: before the time, on it, and two intervals and a bit past the next.
    const struct {
        std::int64_t at;
        std::size_t postedAfter;
        std::int64_t dueAfter;
    } starts[] = {
        {due - 1, 0, due},
        {due, 1, due + 86400},
        {due + 86400 * 3 + 5, 2, due + 86400 * 4},
    };
    for (const auto& s : starts) {
        SCOPED_TRACE(s.at - due);
        // Moved before the layer is made, so its start already sees the new time.
        clock = s.at;
        auto n = layer();
        n->initialize();
        settle(*n);
        EXPECT_EQ(desktop->posted().size(), s.postedAfter);
        EXPECT_EQ(kept()["due"], s.dueAfter);
    }
    EXPECT_EQ(desktop->posted().back().summary, "Archery");
}

TEST_F(NotificationsDbusTest, NoBusAtAllIsLoggedAndNothingWaits) {
    bus = std::make_unique<PrivateBus>();
    auto c = config();
    c.busAddress = "unix:path=" + (dir.path() / "no-such-bus").string();
    sdk::DesktopNotifications n(c);
    EXPECT_TRUE(n.initialize());
    n.setBadge(0);
    n.scheduleRepeating(reminder());
    ASSERT_TRUE(n.settle(10s));
    n.frameStep();
    const auto noBus = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
        return l.starts_with("notifications: no session bus");
    });
    EXPECT_EQ(noBus, 1) << "once, not for every call";
    EXPECT_EQ(readFile(data("notification-badge")), "0\n");
}

} // namespace
} // namespace testing_sdk
