// SPDX-License-Identifier: MIT
// Two engines in one process, each running the game's own scenes, played frame for frame side
// by side: each game keeps its own score, lives and arrows, and what the SDK layers do for one
// (ads loaded and shown, analytics calls and the collection switch, toasts, reminders
// scheduled, push handlers) is done in that engine and heard there only.
#include "tests/game/GameFixture.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/os/Platform.h"
#include "engine/ui/Button.h"
#include "game/Names.h"
#include "sdk/AnalyticsCollection.h"
#include "sdk/AppEvents.h"
#include "sdk/LocalNotifications.h"
#include "sdk/PushMessaging.h"

namespace testing_game {
namespace {

// One engine with the game scene loaded, and what its SDK layers told it.
struct Side {
    // Declared before the engine, so that they outlive anything its teardown might tell.
    std::vector<std::string> toasts;
    std::vector<sdk::AppEventCall::Kind> analytics;
    std::vector<std::string> reminders; // the titles scheduled
    bool adShown = false;               // an ad's overlay was up at the end of a frame

    eng::Engine engine;
    GamePlayer player{engine};

    explicit Side(eng::RunSettings settings) {
        engine.settings() = std::move(settings);
        engine.platform().onToast = [this](std::string_view text) { toasts.emplace_back(text); };
        sdk::AppEvents::setRecorder(engine, [this](const sdk::AppEventCall& call) { analytics.push_back(call.kind); });
        sdk::LocalNotifications::managerOf(engine).onSchedule = [this](const sdk::RepeatingNotification& n) {
            reminders.push_back(n.title);
        };
        scenes::registerScenes(engine);
        engine.loadScene(game::kGameScene);
    }
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    void frame(float dt) {
        engine.runFrame(dt);
        if (engine.find("AdOverlay")) adShown = true;
    }
    game::Context& game() { return game::context(engine); }
};

// Red plays online with push available; blue is offline, push unavailable and its reminders
// unable to start. Each one's frames are followed by one of the other's.
TEST(SideBySideTest, TwoGamesInOneProcessKeepTheirCountersAndTheirSdkStateApart) {
    eng::Log::setStderrEnabled(false);
    Side red({});
    Side blue({{"net.reachable", "0"}, {"push.status", "UnavailableMissing"}, {"notifications.init", "0"}});
    red.player.alongside = [&](float dt) {
        if (red.engine.find("AdOverlay")) red.adShown = true;
        blue.frame(dt);
    };
    blue.player.alongside = [&](float dt) {
        if (blue.engine.find("AdOverlay")) blue.adShown = true;
        red.frame(dt);
    };

    // Blue alone goes to the background and back: one activation more than red's.
    blue.engine.queueAppEvent(eng::AppEvent::Pause);
    red.player.frames(2);
    blue.engine.queueAppEvent(eng::AppEvent::Resume);
    red.player.frames(60); // past the reminder's start and the ads' loads

    red.player.shootAt(0);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(red.player.score(), 50);
    EXPECT_EQ(blue.player.score(), 0) << "red's hit is red's alone";
    EXPECT_EQ(blue.player.arrows(), 10);

    for (int miss = 0; miss < 3; ++miss) blue.player.missOffScreen();
    EXPECT_EQ(blue.game().lifeCount, 0);
    EXPECT_EQ(red.game().lifeCount, 3) << "blue's misses cost red nothing";

    // Offline, blue's revive has no video: a toast, in blue's window only.
    blue.player.named("WatchNow").getComponent<eng::Button>()->click();
    blue.player.frames(1);
    EXPECT_NE(blue.engine.find("ToastCanvas"), nullptr);
    EXPECT_EQ(red.engine.find("ToastCanvas"), nullptr);
    // Red loses its lives and watches its video to the revive while blue's game waits.
    for (int miss = 0; miss < 3; ++miss) red.player.missOffScreen();
    ASSERT_EQ(red.game().lifeCount, 0);
    red.player.named("WatchNow").getComponent<eng::Button>()->click();
    for (int i = 0; i < 600 && red.game().lifeCount == 0; ++i) red.player.frames(1);
    // Blue declines: its game ends without an interstitial, as none could load offline.
    blue.player.named("NoThanks").getComponent<eng::Button>()->click();
    blue.player.frames(60);

    EXPECT_EQ(red.player.score(), 50);
    EXPECT_EQ(red.game().lifeCount, 1) << "revived";
    EXPECT_EQ(red.player.arrows(), 10) << "11 after the centre, three misses, two back from the revive";
    EXPECT_EQ(blue.player.score(), 0);
    EXPECT_EQ(blue.game().lifeCount, 0);
    EXPECT_EQ(blue.player.arrows(), 7);

    EXPECT_TRUE(red.adShown);
    EXPECT_FALSE(blue.adShown);
    ASSERT_TRUE(red.player.manager().interstitial);
    ASSERT_TRUE(blue.player.manager().interstitial);
    EXPECT_TRUE(red.player.manager().interstitial->IsLoaded());
    EXPECT_FALSE(blue.player.manager().interstitial->IsLoaded());

    EXPECT_TRUE(red.toasts.empty());
    EXPECT_EQ(blue.toasts, std::vector<std::string>{game::toast::kCheckInternet});

    using Kind = sdk::AppEventCall::Kind;
    EXPECT_EQ(red.analytics, std::vector<Kind>{Kind::Activate});
    EXPECT_EQ(blue.analytics, (std::vector<Kind>{Kind::Activate, Kind::Activate}));
    EXPECT_TRUE(sdk::AnalyticsCollection::enabled(red.engine));
    EXPECT_FALSE(sdk::AnalyticsCollection::enabled(blue.engine));
    EXPECT_EQ(sdk::PushMessaging::MessageReceived(red.engine).handlerCount(), 1u);
    EXPECT_EQ(sdk::PushMessaging::MessageReceived(blue.engine).handlerCount(), 0u);

    EXPECT_EQ(red.reminders, std::vector<std::string>{"Archery"});
    EXPECT_TRUE(blue.reminders.empty());
}

} // namespace
} // namespace testing_game
