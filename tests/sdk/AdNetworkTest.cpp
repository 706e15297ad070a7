// SPDX-License-Identifier: MIT
// The ad network's own rules, below the game: loads that finish or fail after their time,
// ads dropped while loading (silent) or while on screen (their close still reported, as a
// network that holds its shown ads does), handlers that replace their own ad, and the
// network started once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "sdk/AdNetwork.h"

namespace sdktest {
namespace {

// Drives rewarded ads on a bare engine by running frames of a sixtieth of a second, so simulated
// time passes without waiting. rewarded() makes an ad whose handlers write to the shared events
// list, and the tests compare that list after stepping past a load or a showing. The order is
// LoadAd, enough frames for the load, Show, then enough frames for the playing time; the waits are
// chosen to fall clearly on one side of the times set in SetUp.
constexpr float kFrame = 1.0f / 60.0f;

class AdNetworkTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;
    std::vector<std::string> events;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        // At 60 frames a second a load takes 30 frames and a showing 60. The waits in the tests
        // are built on these two values and have to change with them.
        engine.settings() = {{"ads.load_seconds", "0.5"}, {"ads.play_seconds", "1"}};
    }
    void seconds(float s) {
        // Adding a half rounds to the nearest count, so a product just under a whole number
        // doesn't lose a frame: 0.4 seconds runs 24 frames, 1.1 runs 66.
        for (int i = 0; i < static_cast<int>(s * 60.0f + 0.5f); ++i) engine.runFrame(kFrame);
    }
    std::unique_ptr<sdk::RewardedAd> rewarded() {
        auto ad = std::make_unique<sdk::RewardedAd>(engine, "unit");
        // The handlers capture the fixture and not the ad, so they can still write their event
        // after the ad object has been dropped.
        ad->OnAdLoaded = [this] { events.push_back("loaded"); };
        ad->OnAdFailedToLoad = [this](const sdk::AdFailedToLoadEventArgs& e) {
            events.push_back("failed " + e.Message);
        };
        ad->OnAdOpening = [this] { events.push_back("opening"); };
        ad->OnUserEarnedReward = [this](const sdk::Reward&) { events.push_back("reward"); };
        ad->OnAdClosed = [this] { events.push_back("closed"); };
        return ad;
    }
    bool overlayShown() const { return engine.find("AdOverlay") != nullptr; }
};

TEST_F(AdNetworkTest, LoadsFinishOrFailAfterTheirTime) {
    const struct {
        const char* fill;
        const char* reachable;
        std::vector<std::string> after;
        bool loaded;
    } cases[] = {{"1", "1", {"loaded"}, true},
                 {"0", "1", {"failed No fill"}, false},
                 // Offline a load fails as a phone's does, whatever the fill.
                 {"1", "0", {"failed Network error"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fill) + c.reachable);
        events.clear();
        // Both settings are in place before LoadAd and stay until the outcome, so the case holds
        // whether they are read when the load starts or when it ends.
        engine.settings()["ads.fill"] = c.fill;
        engine.settings()["net.reachable"] = c.reachable;
        auto ad = rewarded();
        ad->LoadAd(sdk::AdRequest::Builder().Build());
        // 24 of the 30 frames: too early for either outcome. The next 12 carry the load past its
        // time.
        seconds(0.4f);
        EXPECT_TRUE(events.empty());
        seconds(0.2f);
        EXPECT_EQ(events, c.after);
        EXPECT_EQ(ad->IsLoaded(), c.loaded);
    }
}

TEST_F(AdNetworkTest, AShownRewardedAdActsItsOutcomeOutAndGoes) {
    auto ad = rewarded();
    ad->LoadAd({});
    seconds(0.6f);
    ad->Show();
    EXPECT_TRUE(overlayShown());
    seconds(1.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(ad->IsLoaded()) << "an ad is shown once";
}

TEST_F(AdNetworkTest, DroppedWhileLoadingSaysNothing) {
    auto ad = rewarded();
    ad->LoadAd({});
    seconds(0.2f);
    ad.reset();
    // Runs well past the moment the load would have finished, so a late report would show up in
    // the list.
    seconds(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(AdNetworkTest, DroppedOnScreenStillReportsItsClose) {
    auto ad = rewarded();
    ad->LoadAd({});
    seconds(0.6f);
    ad->Show();
    // Dropped before a single frame of the showing has run, so the reward and the close must come
    // from what the network itself keeps.
    ad.reset();
    EXPECT_TRUE(overlayShown());
    seconds(1.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
    EXPECT_FALSE(overlayShown());
}

// The revive's own pattern: the close handler replaces the ad that is reporting.
TEST_F(AdNetworkTest, AHandlerMayReplaceItsOwnAd) {
    std::unique_ptr<sdk::RewardedAd> ad = rewarded();
    int closes = 0;
    std::function<void()> replace;
    replace = [&] {
        ++closes;
        // Destroys the old ad while its own close handler is running; this works only if the
        // network keeps that handler alive until it returns.
        ad = rewarded();
        // Takes the place of the handler set by rewarded(), so closes are counted here and not
        // written to the events list.
        ad->OnAdClosed = replace;
        ad->LoadAd({});
    };
    ad->OnAdClosed = replace;
    ad->LoadAd({});
    seconds(0.6f);
    ad->Show();
    seconds(1.1f);
    // The replacement has begun to load but is not shown, so a second close could only come from
    // the first ad reporting twice.
    EXPECT_EQ(closes, 1);
    seconds(0.6f);
    EXPECT_TRUE(ad->IsLoaded()) << "the replacement loads as any ad";
}

TEST_F(AdNetworkTest, TheNetworkStartsOnce) {
    // Being started belongs to the engine, and each test has a new one, so earlier tests can't
    // make this true.
    EXPECT_FALSE(sdk::MobileAds::started(engine));
    sdk::MobileAds::Initialize(engine, "app");
    sdk::MobileAds::Initialize(engine, "app");
    EXPECT_TRUE(sdk::MobileAds::started(engine));
    EXPECT_EQ(log.count("ad network started for app"), 1u);
    EXPECT_TRUE(log.contains("the ad network is already started"));
}

} // namespace
} // namespace sdktest
