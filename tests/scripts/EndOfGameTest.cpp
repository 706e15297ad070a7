// SPDX-License-Identifier: MIT
// Whole scripted runs through the end of a game and the screens around it: the revive offer
// and its rewarded video in every order of reward and close, the toasts for a missing video,
// the game-end interstitial and what keeps it back, the back key in each state.
#include "tests/scripts/ScriptFixture.h"

#include <fstream>
#include <string>

namespace testing_app {
namespace {

// Three half draws that fall short: the last life goes at frame 372 with 7 arrows left, and
// the revive offer opens.
constexpr const char* kLoseAllLives = R"(
10 mouse down world -6.7 -1.5
12 mouse move world -6.9 -1.5
14 mouse move world -7.1 -1.5
20 mouse up world -7.1 -1.5
140 mouse down world -6.7 -1.5
142 mouse move world -6.9 -1.5
144 mouse move world -7.1 -1.5
150 mouse up world -7.1 -1.5
270 mouse down world -6.7 -1.5
272 mouse move world -6.9 -1.5
274 mouse move world -7.1 -1.5
280 mouse up world -7.1 -1.5
)";

class EndOfGameTest : public ScriptTest {
protected:
    RunResult play(const std::string& after) { return run(std::string(kLoseAllLives) + after); }
};

TEST_F(EndOfGameTest, LosingTheLastLifeWithArrowsLeftOpensTheOffer) {
    const RunResult r = play("380 dump\n");
    const auto& s = stateAt(r, 380);
    EXPECT_EQ(s["lives"], 0);
    EXPECT_EQ(s["arrows"], 7);
    EXPECT_TRUE(s["popup"].get<bool>());
    EXPECT_EQ(s["revive"], 0);
    EXPECT_TRUE(logged(r, "Done Preparing Video")) << "the built-in clip is ready before the offer";
}

// The rewarded video's outcomes as the network reports them (the video runs 3 s).
TEST_F(EndOfGameTest, RewardedVideoOutcomesReviveOrEndTheGame) {
    const struct {
        const char* outcome;
        bool revived;
    } cases[] = {{"reward-close", true}, {"close", false}, {"close-reward", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        options.settings = {{"ads.rewarded", c.outcome}};
        const RunResult r = play("400 click WatchNow\n402 dump\n700 dump ScorePanel AdOverlay\n");
        EXPECT_EQ(stateAt(r, 402)["revive"], 1) << "accepting stores the revive before the video";
        const auto s = stateAt(r, 700);
        EXPECT_FALSE(s["popup"].get<bool>());
        EXPECT_EQ(s["revive"], 0);
        if (c.revived) {
            EXPECT_EQ(s["lives"], 1);
            EXPECT_EQ(s["arrows"], 9);
            EXPECT_TRUE(logged(r, "Video for Revive"));
            EXPECT_FALSE(active(s, "ScorePanel"));
            EXPECT_FALSE(logged(r, "Inside WaitForAdComplete"));
        } else {
            EXPECT_EQ(s["lives"], 0);
            EXPECT_EQ(s["arrows"], 7) << "a reward after the close changes nothing";
            EXPECT_FALSE(logged(r, "Video for Revive"));
            EXPECT_TRUE(logged(r, "checking gameover is not null"));
            EXPECT_TRUE(active(s, "ScorePanel"));
            EXPECT_TRUE(active(s, "AdOverlay")) << "the game end shows the loaded interstitial";
        }
    }
}

// In the window the player closes the ad: the reward comes only when the countdown has run.
TEST_F(EndOfGameTest, ThePlayersOwnRewardedVideoRewardsOnlyAFullWatch) {
    const struct {
        const char* name;
        int closeFrame;
        bool revived;
    } cases[] = {{"closed early", 500, false}, {"watched to the end", 620, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.settings = {{"ads.self_acting", "0"}};
        const std::string close = std::to_string(c.closeFrame);
        const RunResult r = play("400 click WatchNow\n" + std::to_string(c.closeFrame - 1) + " dump AdOverlay\n" +
                                 close + " click AdCloseButton\n700 dump ScorePanel AdOverlay\n");
        EXPECT_TRUE(active(stateAt(r, c.closeFrame - 1), "AdOverlay")) << "the ad stays up until the player closes it";
        const auto s = stateAt(r, 700);
        EXPECT_EQ(s["lives"], c.revived ? 1 : 0);
        EXPECT_EQ(active(s, "ScorePanel"), !c.revived);
        if (c.revived) {
            EXPECT_FALSE(active(s, "AdOverlay"));
        }
    }
}

TEST_F(EndOfGameTest, ThePlayerClosesTheInterstitialOnlyAfterAFewSeconds) {
    options.settings = {{"ads.self_acting", "0"}};
    const RunResult r = play("400 click NoThanks\n460 click AdCloseButton\n470 dump AdOverlay\n"
                             "640 click AdCloseButton\n650 dump AdOverlay ScorePanel\n");
    EXPECT_TRUE(active(stateAt(r, 470), "AdOverlay")) << "a second in, the close control does nothing";
    EXPECT_FALSE(active(stateAt(r, 650), "AdOverlay"));
    EXPECT_TRUE(active(stateAt(r, 650), "ScorePanel"));
    EXPECT_TRUE(logged(r, "Handle Interstitial Closed event received"));
}

TEST_F(EndOfGameTest, NoVideoToShowIsToldByAToastAndTheOfferStays) {
    const struct {
        const char* name;
        std::string setup;
        bool online;
        const char* toast;
    } cases[] = {
        {"offline", "1 net offline\n", false, "Check your internet connection & try again!"},
        {"still loading", "", true, "Video is not avilable,Try again!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.settings = {{"ads.load_seconds", "100"}};
        const RunResult r = run(c.setup + kLoseAllLives + "400 click WatchNow\n410 dump\n");
        EXPECT_EQ(all(r, "toast"), std::vector<std::string>{c.toast});
        const auto s = stateAt(r, 410);
        EXPECT_TRUE(s["popup"].get<bool>());
        EXPECT_EQ(s["revive"], 1);
        EXPECT_EQ(logged(r, "Video is not loaded..."), c.online);
        EXPECT_EQ(logged(r, "no internet"), !c.online);
    }
}

TEST_F(EndOfGameTest, DecliningShowsTheInterstitialOnlyWhenLoadedAndInTheForeground) {
    const struct {
        const char* name;
        eng::RunSettings settings;
        std::string events;
        bool shown;
    } cases[] = {
        {"loaded", {}, "", true},
        {"not loaded yet", {{"ads.load_seconds", "100"}}, "", false},
        {"paused and resumed", {}, "385 app pause\n390 app resume\n", true},
        {"paused", {}, "385 app pause\n", false},
        {"no fill", {{"ads.fill", "0"}}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.settings = c.settings;
        const RunResult r = play(c.events + "400 click NoThanks\n402 dump ScorePanel AdOverlay\n");
        const auto s = stateAt(r, 402);
        EXPECT_TRUE(active(s, "ScorePanel"));
        EXPECT_FALSE(s["popup"].get<bool>());
        EXPECT_EQ(s["settings"]["ReviveGame"], 0);
        EXPECT_TRUE(logged(r, " ANDROID "));
        EXPECT_EQ(active(s, "AdOverlay"), c.shown);
    }
}

TEST_F(EndOfGameTest, AFailedLoadIsRetriedAfterAGrowingDelay) {
    options.settings = {{"ads.fill", "0"}, {"ads.load_seconds", "0.5"}};
    options.frames = 60 * 20;
    const RunResult r = run("");
    std::vector<std::uint64_t> failures;
    for (const auto& l : r.with("log"))
        if (l["log"].get<std::string>().rfind("HandlerewardedAdFailedToLoad", 0) == 0) failures.push_back(l["f"]);
    // Loads of 0.5 s, retried 1, 2, 4 and 8 s after each failure.
    ASSERT_GE(failures.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        const double gap = static_cast<double>(failures[i] - failures[i - 1]) / 60.0;
        EXPECT_NEAR(gap, 0.5 + (1 << (i - 1)), 0.1) << "between failures " << i - 1 << " and " << i;
    }
    EXPECT_LE(failures.size(), 5u) << "no request storm";
}

TEST_F(EndOfGameTest, BackKeyReleaseInEachStateOfTheGame) {
    const struct {
        const char* name;
        std::string script;
        std::uint64_t dumpFrame;
        int scene;           // after the release
        const char* logLine; // written on the way, or empty
    } cases[] = {
        {"playing", "30 key down back\n31 key up back\n40 dump\n", 40, 0, ""},
        {"offer", std::string(kLoseAllLives) + "400 key down back\n401 key up back\n410 dump ScorePanel\n", 410, 1,
         "1............"},
        // After the interstitial (3 s), which takes the key while it is up.
        {"score panel",
         std::string(kLoseAllLives) + "400 click NoThanks\n650 key down back\n651 key up back\n660 dump\n", 660, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run(c.script);
        const auto last = stateAt(r, c.dumpFrame);
        EXPECT_EQ(last["scene"], c.scene);
        if (*c.logLine) {
            EXPECT_TRUE(logged(r, c.logLine));
        }
        if (c.scene == 1) {
            EXPECT_TRUE(active(last, "ScorePanel")) << "the offer ends the game";
        }
    }
}

TEST_F(EndOfGameTest, TheScorePanelsPromotionOpensThePromotedGame) {
    // After the interstitial (3 s) has closed: the ad covers the panel until then.
    const RunResult r = play("400 click NoThanks\n600 click PromoAdButton\n610 dump\n");
    EXPECT_EQ(all(r, "open"), std::vector<std::string>{"market://details?id=io.github.balloonarcher"});
    EXPECT_FALSE(stateAt(r, 610)["popup"].get<bool>()) << "no second offer over the score panel";
}

TEST_F(EndOfGameTest, BackKeyWithTheRateUsPanelOverTheScorePanel) {
    // After the interstitial (3 s): the ad covers the panel and takes presses until then.
    const RunResult r = play("400 click NoThanks\n600 click ScoreRateUsButton\n639 dump RateUsPanel\n"
                             "640 key down back\n641 dump RateUsPanel\n641 key up back\n650 dump\n");
    EXPECT_TRUE(active(stateAt(r, 639), "RateUsPanel"));
    EXPECT_FALSE(active(stateAt(r, 641), "RateUsPanel")) << "the key going down hides the panel";
    EXPECT_EQ(stateAt(r, 650)["scene"], 0) << "its release loads the menu";
}

// A shown ad takes the back key: nothing while its close control may not be pressed (the
// interstitial's wait, the rewarded video's countdown), its close once it may; nothing beneath
// the ad sees the key.
TEST_F(EndOfGameTest, AShownAdTakesTheBackKey) {
    options.settings["ads.self_acting"] = "0";
    const struct {
        const char* name;
        std::string script;
        bool adUp;    // at frame 620
        int scene;    // at frame 620
        bool revived; // the rewarded video's reward reached the game (it comes when its countdown ends)
    } cases[] = {
        // The interstitial after declining (shown at 400, closable from about 3 s on).
        {"interstitial, during its wait", "400 click NoThanks\n500 key down back\n501 key up back\n", true, 1, false},
        {"interstitial, after its wait", "400 click NoThanks\n600 key down back\n601 key up back\n", false, 1, false},
        // The rewarded video (shown at 400, its 3 s countdown then its reward).
        {"rewarded, during its countdown", "400 click WatchNow\n500 key down back\n501 key up back\n", true, 1, true},
        {"rewarded, after its countdown", "400 click WatchNow\n600 key down back\n601 key up back\n", false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = play(c.script + "620 dump AdOverlay\n");
        const auto state = stateAt(r, 620);
        EXPECT_EQ(active(state, "AdOverlay"), c.adUp);
        EXPECT_EQ(state["scene"], c.scene) << "the key never reaches the game beneath";
        EXPECT_EQ(state["lives"] == 1, c.revived) << state;
    }
}

// The popup's promotion from a cached catalogue: its title, its store address (a bad package
// is never opened), and a stream that never gets ready.
TEST_F(EndOfGameTest, ThePopupPromotesTheCataloguesNextVideo) {
    const std::filesystem::path dir = dataDir.path() / "Resources";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "crosspromotion.json") << R"({"VideoURL":[{"name":"https://videos.example/a.mp4"},
        {"name":"https://stalled.example/b.mp4"}],
        "VideoTITLE":[{"name":"Alpha"},{"name":"Bravo"}],
        "VideoPackageNAME":[{"name":"com.example.alpha"},{"name":"bad package; rm -rf"}]})";
    options.settings = {{"video.null_unreachable", "stalled.example"}};
    const struct {
        int index;
        const char* opened; // or empty: refused
        bool prepared;
    } cases[] = {{0, "market://details?id=com.example.alpha", true}, {1, "", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const RunResult r = run("1 settings set NextGameIndex " + std::to_string(c.index) + "\n" + kLoseAllLives +
                                "400 click VideoPromoButton\n410 dump\n");
        EXPECT_EQ(stateAt(r, 410)["settings"]["NextGameIndex"], c.index + 1);
        EXPECT_EQ(logged(r, "Done Preparing Video"), c.prepared);
        EXPECT_EQ(all(r, "open"), *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
        EXPECT_TRUE(stateAt(r, 410)["popup"].get<bool>()) << "the offer stays usable";
    }
}

} // namespace
} // namespace testing_app
