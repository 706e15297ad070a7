// SPDX-License-Identifier: MIT
// The reminder notification over the scripted notification layer: what each start schedules
// (the first one of an install only, none from the reminder itself or when the layer cannot
// start), the badge cleared every start, the seconds of its settings, one per app across
// scenes, and its half-second wait.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/services/LocalNotification.h"
#include "sdk/LocalNotifications.h"

namespace testing_services {
namespace {

using game::LocalNotification;
using Stored = std::vector<std::pair<std::string, int>>;

// Treats each run of the game as one Start: a new engine with a given settings store, a reminder
// component, and callbacks that note what reaches the notification layer. A second of frames
// covers the component's half-second wait, after which the badge is cleared and the reminder is
// scheduled if the rules allow it. The store left behind can be passed to the next start, which is
// how the tests play several launches of one install. The key that remembers the scheduling is the
// package name itself.
constexpr const char* kPackage = "io.github.archery";
// Made of a base address, a fixed path, the package name and ".webp". A change of package
// therefore changes the address too.
constexpr const char* kBanner =
    "https://promotion.quivergames.example/games/android/notificationbanner/io.github.archery.webp";

// What one start of the game did with its notifications.
struct Start {
    std::vector<sdk::RepeatingNotification> schedules;
    std::vector<int> badges;
    Stored store; // the settings store afterwards
    // An absent key gives no value, which stays distinct from a stored 0. The tests need that
    // difference to see that nothing was written.
    std::optional<int> stored(const std::string& key) const {
        for (const auto& [k, v] : store)
            if (k == key) return v;
        return std::nullopt;
    }
};

// The callbacks keep a reference to s, so s has to live as long as the engine runs frames, and
// this must be called before the first one.
void record(eng::Engine& engine, Start& s) {
    auto& manager = sdk::LocalNotifications::managerOf(engine);
    manager.onSchedule = [&s](const sdk::RepeatingNotification& n) { s.schedules.push_back(n); };
    manager.onBadge = [&s](int badge) { s.badges.push_back(badge); };
}

// Returns the component before any frame has run, so a caller can still change its settings in
// time for its start.
LocalNotification& addReminder(eng::Engine& engine) {
    auto& reminder = engine.createObject("LocalNotification").addComponent<LocalNotification>();
    reminder.notificationTitle = "Archery";
    reminder.notificationText = "Come back";
    return reminder;
}

// A start with this store and these run settings, run for a second (four frames).
Start start(const Stored& before, const eng::RunSettings& settings = {}) {
    eng::Engine engine;
    engine.settings() = settings;
    // The store is filled before the component exists, as it would be by an earlier launch.
    for (const auto& [k, v] : before) engine.store().setInt(k, v);
    Start s;
    record(engine, s);
    addReminder(engine);
    // The wait ends in the third frame, 0.5 s after the first, which leaves one frame to spare.
    for (int i = 0; i < 4; ++i) engine.runFrame(0.25f);
    s.store = engine.store().all();
    return s;
}

class LocalNotificationTest : public ::testing::Test {
protected:
    eng::LogCapture log;
    void SetUp() override { eng::Log::setStderrEnabled(false); }
};

TEST_F(LocalNotificationTest, FirstStartSchedulesTheDailyReminderWithTheBannerAndStoresThatItDid) {
    const Start s = start({});
    ASSERT_EQ(s.schedules.size(), 1u);
    const sdk::RepeatingNotification& n = s.schedules[0];
    EXPECT_EQ(n.firstTriggerSeconds, 1800);
    EXPECT_EQ(n.intervalSeconds, 86400);
    EXPECT_EQ(n.title, "Archery");
    EXPECT_EQ(n.text, "Come back");
    EXPECT_EQ(n.id, LocalNotification::scheduledNotificationId);
    EXPECT_EQ(n.data, (sdk::NotificationData{{"image_url", kBanner}}));
    EXPECT_EQ(n.profile, "default");
    // The reminder carries badge 1, and a start that finds the badge at 1 is taken as opened from
    // it; see the cases in the next test.
    EXPECT_EQ(n.badge, 1);
    EXPECT_TRUE(n.buttons.empty());
    EXPECT_EQ(s.stored(kPackage), 1);
    // One entry with the value 0: the start cleared the badge exactly once.
    EXPECT_EQ(s.badges, std::vector<int>{0});
}

TEST_F(LocalNotificationTest, EachStartClearsTheBadgeAndSchedulesOnlyWhenAllowed) {
    const struct {
        const char* name;
        Stored before;
        eng::RunSettings settings;
        bool schedules;
        // What the package key must hold afterwards; no value means it must still be absent.
        std::optional<int> keyAfter;
    } cases[] = {
        {"first start", {}, {}, true, 1},
        {"later start", {{kPackage, 1}}, {}, false, 1},
        {"badge reads 0 explicitly", {}, {{"notifications.badge", "0"}}, true, 1},
        {"started from the reminder (badge 1)", {}, {{"notifications.badge", "1"}}, false, std::nullopt},
        {"badge 2 is not the reminder's", {}, {{"notifications.badge", "2"}}, true, 1},
        {"initialisation fails", {}, {{"notifications.init", "0"}}, false, std::nullopt},
        {"initialisation fails on a later start", {{kPackage, 1}}, {{"notifications.init", "0"}}, false, 1},
        {"another value marks the key", {{kPackage, 2}}, {}, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Start s = start(c.before, c.settings);
        EXPECT_EQ(s.schedules.size(), c.schedules ? 1u : 0u);
        // The key is written only along with a schedule. A start from the reminder or a failed
        // initialisation leaves it absent, so a later start can still schedule. A key that is
        // there already keeps its value: the 2 stays 2 and blocks scheduling just as 1 does.
        EXPECT_EQ(s.stored(kPackage), c.keyAfter);
        // The same in all the cases, even where the initialisation fails.
        EXPECT_EQ(s.badges, std::vector<int>{0});
    }
}

TEST_F(LocalNotificationTest, AStartFromTheReminderLeavesTheScheduleToTheNextOrdinaryStart) {
    const Start fromReminder = start({}, {{"notifications.badge", "1"}});
    EXPECT_TRUE(fromReminder.schedules.empty());
    // Continues with the store of the start before. The first launch left no key, so this one
    // schedules and writes it, and the launch after it finds the key and stays quiet.
    const Start next = start(fromReminder.store);
    EXPECT_EQ(next.schedules.size(), 1u);
    EXPECT_TRUE(start(next.store).schedules.empty());
}

TEST_F(LocalNotificationTest, TheKeyIsThePackageOfTheBuildAndTheBannerNamesIt) {
    const Start s =
        start({}, {{"app.package", "com.example.bow"}, {"notifications.banner_base", "https://cdn.example"}});
    ASSERT_EQ(s.schedules.size(), 1u);
    EXPECT_EQ(s.schedules[0].data.at("image_url"),
              "https://cdn.example/games/android/notificationbanner/com.example.bow.webp");
    EXPECT_EQ(s.stored("com.example.bow"), 1);
    // The default package name must not be used as a key once the setting names another.
    EXPECT_EQ(s.stored(kPackage), std::nullopt);
}

// The enum values are choices, not numbers of seconds, and seconds() translates them. A value
// outside the enum, such as 3 or -1, gives 0.
TEST_F(LocalNotificationTest, SettingsGiveTheirSecondsAndUnknownValuesNone) {
    using S1 = LocalNotification::State1;
    using S2 = LocalNotification::State2;
    const std::pair<S1, std::int64_t> first[] = {{S1::thirtyMinutes, 1800},
                                                 {S1::twoMinute, 120},
                                                 {S1::fiveMinute, 300},
                                                 {static_cast<S1>(3), 0},
                                                 {static_cast<S1>(-1), 0}};
    for (const auto& [state, seconds] : first) {
        SCOPED_TRACE(static_cast<int>(state));
        EXPECT_EQ(LocalNotification::seconds(state), seconds);
    }
    const std::pair<S2, std::int64_t> interval[] = {{S2::oneDay, 86400},
                                                    {S2::oneMinute, 60},
                                                    {S2::fiveMinute, 300},
                                                    {static_cast<S2>(3), 0},
                                                    {static_cast<S2>(-1), 0}};
    for (const auto& [state, seconds] : interval) {
        SCOPED_TRACE(static_cast<int>(state));
        EXPECT_EQ(LocalNotification::seconds(state), seconds);
    }
}

TEST_F(LocalNotificationTest, TheComponentSchedulesWithTheSecondsOfItsSettings) {
    eng::Engine engine;
    Start s;
    record(engine, s);
    auto& reminder = addReminder(engine);
    // Changed before the first frame. Both fields hold a choice from an enum despite their names,
    // so five minutes and one minute have to reach the layer as 300 and 60.
    reminder.firstTriggerInSecond = LocalNotification::State1::fiveMinute;
    reminder.intervalSeconds = LocalNotification::State2::oneMinute;
    for (int i = 0; i < 4; ++i) engine.runFrame(0.25f);
    ASSERT_EQ(s.schedules.size(), 1u);
    EXPECT_EQ(s.schedules[0].firstTriggerSeconds, 300);
    EXPECT_EQ(s.schedules[0].intervalSeconds, 60);
}

// Adds 1 for each root with this name. It takes a list of roots so that the loaded scene and the
// persistent one can be counted apart.
std::size_t countNamed(const std::vector<std::unique_ptr<eng::SceneObject>>& roots, const std::string& name) {
    std::size_t n = 0;
    for (const auto& o : roots) n += o->name() == name;
    return n;
}

TEST_F(LocalNotificationTest, OneInALaterSceneRemovesItsOwnObjectInItsFirstFrame) {
    eng::Engine engine;
    Start s;
    record(engine, s);
    engine.registerScene(0, "First", [](eng::Engine& e) { addReminder(e); });
    engine.registerScene(1, "Second", [](eng::Engine& e) {
        addReminder(e);
        // Exists in the second scene only, so finding it shows that the load took place and the
        // counts below are about that scene.
        e.createObject("Marker");
    });
    engine.loadScene(0);
    for (int i = 0; i < 4; ++i) engine.runFrame(0.25f);
    LocalNotification* first = game::context(engine).localNotification.get();
    ASSERT_NE(first, nullptr);
    // The first reminder has moved to the persistent scene, which is why loading another scene
    // does not take it away.
    EXPECT_EQ(countNamed(engine.persistentScene().roots(), "LocalNotification"), 1u);

    engine.loadScene(1);
    // A single frame, because the newcomer has to be gone by the end of its first one.
    engine.runFrame(0.25f);
    ASSERT_NE(engine.find("Marker"), nullptr) << "the second scene is loaded";
    EXPECT_EQ(countNamed(engine.scene().roots(), "LocalNotification"), 0u);
    EXPECT_EQ(countNamed(engine.persistentScene().roots(), "LocalNotification"), 1u);
    EXPECT_EQ(game::context(engine).localNotification.get(), first);
    // Another full second, so a half-second wait begun by the second reminder would have ended and
    // shown up as another badge or schedule.
    for (int i = 0; i < 4; ++i) engine.runFrame(0.25f);
    EXPECT_EQ(s.badges, std::vector<int>{0}) << "only the first one starts the layer";
    EXPECT_EQ(s.schedules.size(), 1u);
}

TEST_F(LocalNotificationTest, TheLayerIsStartedHalfASecondAfterTheFirstFrame) {
    // Frame lengths exact in binary; the component's first frame is frame 1.
    const struct {
        float frame;
        // The wait is counted from frame 1, so this is 1 plus 0.5 s divided by the frame length,
        // rounded up: 0.125 s needs 4 more frames and gives 5. With 0.3125 s one more frame is too
        // short and two make 0.625 s, so it is frame 3.
        int startsAt; // the first frame whose time has reached the first frame's + 0.5 s
    } cases[] = {{0.25f, 3}, {0.125f, 5}, {0.0625f, 9}, {0.3125f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        eng::Engine engine;
        Start s;
        record(engine, s);
        addReminder(engine);
        // Runs one frame fewer than startsAt, so the call after the check is exactly the frame in
        // which the wait ends.
        for (int f = 1; f < c.startsAt; ++f) engine.runFrame(c.frame);
        EXPECT_TRUE(s.badges.empty()) << "before the wait's end";
        engine.runFrame(c.frame);
        EXPECT_EQ(s.badges, std::vector<int>{0}) << "in the frame the wait ends";
        EXPECT_EQ(s.schedules.size(), 1u);
    }
}

} // namespace
} // namespace testing_services
