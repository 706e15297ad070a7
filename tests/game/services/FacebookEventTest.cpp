// SPDX-License-Identifier: MIT
// FacebookEvent: an activation when it is made and at each resume (none at a pause), through an
// initialisation first while the layer has none; the exact calls of its three logging
// operations; the general date format; one on the start page and one in the game.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/services/FacebookEvent.h"
#include "scenes/Scenes.h"
#include "sdk/AppEvents.h"

namespace testing_game {
namespace {

using sdk::AppEventCall;
using Kind = AppEventCall::Kind;

// Records the app-event calls that FacebookEvent makes and compares them with the expected ones,
// down to the frame they came in. A recorder set on the engine appends each call to a list
// together with the current frame number. The tests create the component, run frames or call its
// operations, then read that list. Since creation causes a call of its own, a test that looks at
// later calls lets the layer come up and empties the list first.
constexpr float kFrame = 1.0f / 60.0f;

class FacebookEventTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;
    // The frame number is kept with the call so that a test can tell an activation at once from
    // one that waited for the initialisation.
    struct Heard {
        std::uint64_t frame;
        AppEventCall call;
    };
    std::vector<Heard> heard;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        // The recorder belongs to one engine. A test that makes its own engine has to set a
        // recorder there as well.
        sdk::AppEvents::setRecorder(engine, [this](const AppEventCall& c) {
            heard.push_back({engine.time().frameCount, c});
        });
    }
    // The list is declared after the engine and so is destroyed before it. Detaching the recorder
    // here keeps a late call from writing to a list that is gone.
    void TearDown() override { sdk::AppEvents::setRecorder(engine, nullptr); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    game::FacebookEvent& make() { return engine.createObject("FacebookEvent").addComponent<game::FacebookEvent>(); }
    // Drops the other kinds of call and keeps the order, so a result such as {1, 4, 8} gives both
    // the number of activations and their timing.
    std::vector<std::uint64_t> activationFrames() const {
        std::vector<std::uint64_t> out;
        for (const auto& h : heard)
            if (h.call.kind == Kind::Activate) out.push_back(h.frame);
        return out;
    }
};

// App events queued before a frame reach components in that frame.
TEST_F(FacebookEventTest, ActivatesAtCreationAndAtEachResumeNeverAtAPause) {
    const struct {
        const char* name;
        std::vector<std::pair<std::uint64_t, eng::AppEvent>> events; // frame, event
        std::vector<std::uint64_t> activations;
    } cases[] = {
        {"made only: after the initialisation", {}, {1}},
        {"pauses only", {{3, eng::AppEvent::Pause}, {5, eng::AppEvent::Pause}}, {1}},
        {"pause and resume, twice",
         {{3, eng::AppEvent::Pause}, {4, eng::AppEvent::Resume}, {6, eng::AppEvent::Pause}, {8, eng::AppEvent::Resume}},
         {1, 4, 8}},
        {"focus changes are not resumes", {{3, eng::AppEvent::Blur}, {4, eng::AppEvent::Focus}}, {1}},
        // Still initialising at the resume: a second initialisation with its own activation.
        {"resumed while initialising", {{1, eng::AppEvent::Resume}}, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Engine fresh;
        heard.clear();
        // Set before the component is made, so that an activation during creation would be heard
        // and fail the check for an empty list.
        sdk::AppEvents::setRecorder(fresh, [&](const AppEventCall& call) {
            heard.push_back({fresh.time().frameCount, call});
        });
        fresh.createObject("FacebookEvent").addComponent<game::FacebookEvent>();
        EXPECT_TRUE(heard.empty()) << "the activation waits for the initialisation";
        for (std::uint64_t f = 1; f <= 10; ++f) {
            // Queued before frame f runs, so the event arrives in frame f: a resume listed at 4
            // has to give an activation in frame 4.
            for (const auto& [at, e] : c.events)
                if (at == f) fresh.queueAppEvent(e);
            fresh.runFrame(kFrame);
        }
        // The whole list is compared, so an extra activation at a pause or a focus change fails as
        // surely as a missing one.
        EXPECT_EQ(activationFrames(), c.activations);
    }
}

TEST_F(FacebookEventTest, MadeOnceTheLayerIsUpItActivatesAtOnce) {
    make();
    frames(2);
    ASSERT_TRUE(sdk::AppEvents::IsInitialized(engine));
    // No frame is run after this, so the second activation carries frame number 2, the last frame
    // run.
    make(); // a second screen's, made after the layer is up: at once
    EXPECT_EQ(activationFrames(), (std::vector<std::uint64_t>{1, 2}));
}

TEST_F(FacebookEventTest, TheLoggingOperationsMakeTheseCalls) {
    AppEventCall arrows;
    arrows.kind = Kind::Purchase;
    arrows.amount = 4.99f;
    arrows.currency = "USD";
    // The product id is sent as both the name and the value of the single parameter.
    arrows.params = {{"com.archery.arrows10", "com.archery.arrows10"}};
    AppEventCall free;
    free.kind = Kind::Purchase;
    free.amount = 0;
    free.currency = "";
    // An empty product id is not left out: the call still has one parameter, with an empty name
    // and an empty value.
    free.params = {{"", ""}};
    AppEventCall testing;
    testing.kind = Kind::Event;
    testing.name = "TestingAppEvent";
    testing.value = 2.5f;
    testing.params = {{"TestEvent", "yes"}, {"Time", "noon"}};
    AppEventCall narrowed = testing;
    // The operation takes a double but the call holds a float. 0.1 has no exact binary form, so
    // the expected value needs the same narrowing; 2.5 above is exact in both.
    narrowed.value = static_cast<float>(0.1);
    narrowed.params = {{"TestEvent", "no"}, {"Time", ""}};

    const struct {
        const char* name;
        std::function<void(game::FacebookEvent&)> act;
        AppEventCall expected;
    } cases[] = {
        {"a purchase", [](auto& f) { f.purchaseEvent(4.99f, "USD", "com.archery.arrows10"); }, arrows},
        {"a purchase of nothing", [](auto& f) { f.purchaseEvent(0, "", ""); }, free},
        {"a testing event", [](auto& f) { f.logTestingAppEvent("yes", "noon", 2.5); }, testing},
        {"its value narrowed to float", [](auto& f) { f.logTestingAppEvent("no", "", 0.1); }, narrowed},
    };
    auto& events = make();
    // Lets the activation from the creation pass, so that each case below hears its own call and
    // nothing else.
    frames(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        c.act(events);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].call, c.expected);
    }
}

TEST_F(FacebookEventTest, LogEventSendsTheLocalTimeNow) {
    auto& events = make();
    frames(2);
    heard.clear();
    // Formats a moment in local time with the same function the component's text is held against,
    // so the test works in whatever time zone it runs.
    const auto textAt = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        return game::generalDateTime(local);
    };
    // The clock can tick over while the call is made, so the time is taken on both sides of it.
    const std::time_t before = std::time(nullptr);
    events.logEvent();
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(heard.size(), 1u);
    const AppEventCall& c = heard[0].call;
    EXPECT_EQ(c.kind, Kind::Event);
    EXPECT_EQ(c.name, "TestingAppEvent");
    EXPECT_EQ(c.value, std::optional<float>(10.0f));
    ASSERT_EQ(c.params.size(), 2u);
    EXPECT_EQ(c.params[0], (std::pair<std::string, std::string>{"TestEvent", "Log Event"}));
    EXPECT_EQ(c.params[1].first, "Time");
    bool matches = false;
    // Accepts the text of each second from before to after. With no tick that is one candidate; if
    // the second changed during the call, there are two.
    for (std::time_t t = before; t <= after; ++t) matches = matches || c.params[1].second == textAt(t);
    EXPECT_TRUE(matches) << c.params[1].second;
}

// Month, day and hour have no leading zero, minutes and seconds have two digits, and the hour runs
// from 12 through 1 to 11 in each half of the day. So hour 0 is written 12 AM and hour 13 is 1 PM.
TEST_F(FacebookEventTest, TheGeneralDateFormat) {
    const struct {
        int year, month, day, hour, minute, second;
        const char* text;
    } cases[] = {
        {2026, 12, 24, 7, 45, 12, "12/24/2026 7:45:12 AM"},
        {2026, 1, 5, 0, 0, 0, "1/5/2026 12:00:00 AM"}, // midnight
        {2026, 1, 5, 0, 3, 7, "1/5/2026 12:03:07 AM"},
        {2026, 1, 5, 11, 59, 59, "1/5/2026 11:59:59 AM"}, // noon, just before, on, after
        {2026, 1, 5, 12, 0, 0, "1/5/2026 12:00:00 PM"},
        {2026, 1, 5, 13, 0, 0, "1/5/2026 1:00:00 PM"},
        {2025, 10, 31, 23, 59, 59, "10/31/2025 11:59:59 PM"},
    };
    for (const auto& c : cases) {
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0, so December 2026 is stored as year 126
        // and month 11.
        tm.tm_year = c.year - 1900;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        tm.tm_sec = c.second;
        EXPECT_EQ(game::generalDateTime(tm), c.text);
    }
}

TEST_F(FacebookEventTest, TheStartPageAndTheGameEachHaveOne) {
    scenes::registerScenes(engine);
    for (const int scene : {game::kStartPageScene, game::kGameScene}) {
        SCOPED_TRACE(scene);
        // Emptied before the load, because in the second round the layer is already up and the
        // activation may come before any frame is run.
        heard.clear();
        engine.loadScene(scene);
        frames(2);
        const eng::SceneObject* o = engine.find("FacebookEvent");
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->getComponent<game::FacebookEvent>(), nullptr);
        int count = 0;
        // Looks for the component and not the name, so a second one on an object called something
        // else would be counted too.
        for (const auto& root : engine.scene().roots())
            if (root->getComponent<game::FacebookEvent>()) ++count;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(activationFrames().size(), 1u) << "its creation activates";
    }
}

} // namespace
} // namespace testing_game
