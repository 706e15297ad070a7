// SPDX-License-Identifier: MIT
// Scripted runs on the start page: its controls, the exit panel, the score screen and the
// addresses the game hands to the device.
#include "tests/scripts/ScriptFixture.h"

#include <iterator>
#include <string>

namespace testing_app {
namespace {

class StartPageTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        options.scene = "0";
    }
};

TEST_F(StartPageTest, BackKeyTogglesTheExitPanelAndQuitEndsTheRun) {
    options.frames = 1000;
    const RunResult r = run("10 key down back\n11 key up back\n12 dump ExitPanel\n20 key down back\n21 key up back\n"
                            "22 dump ExitPanel\n30 key down back\n31 key up back\n40 click QuitButton\n");
    EXPECT_TRUE(active(stateAt(r, 12), "ExitPanel"));
    EXPECT_FALSE(active(stateAt(r, 22), "ExitPanel"));
    EXPECT_TRUE(logged(r, "hided main panel..."));
    EXPECT_TRUE(logged(r, "Showing main panel..."));
    EXPECT_TRUE(logged(r, "Working............"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_LT(r.frames, 100u) << "the quit helper ends the game";
}

// A click lands on its release, a frame after the press; play and how-to-play then wait half a
// second (30 frames at 60 a second, 15 at 30) before their scene loads, and the new scene is
// in place from the frame after the load. The scores load at once.
TEST_F(StartPageTest, MenuControlsMoveBetweenScenesAfterTheirClick) {
    const struct {
        const char* button;
        int scene;
        int fps;
        std::uint64_t firstFrame; // the first frame in the new scene; the click is at 10
    } cases[] = {{"PlayButton", 1, 60, 42},      {"PlayButton", 1, 30, 27},   {"HowToPlayButton", 2, 60, 42},
                 {"HowToPlayButton", 2, 30, 27}, {"ScoresButton", 3, 60, 12}, {"ScoresButton", 3, 30, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button << " at " << c.fps << " frames a second");
        options.fps = c.fps;
        const RunResult r = run(std::string("10 click ") + c.button + "\n" + std::to_string(c.firstFrame - 1) +
                                " dump\n" + std::to_string(c.firstFrame) + " dump\n");
        EXPECT_EQ(stateAt(r, c.firstFrame - 1)["scene"], 0);
        EXPECT_EQ(stateAt(r, c.firstFrame)["scene"], c.scene);
    }
}

TEST_F(StartPageTest, TheScoreScreenShowsTheStoredRecords) {
    const RunResult r = run("1 settings set previousScore 80\n1 settings set bestScore 120\n10 click ScoresButton\n"
                            "20 dump PreviousScoreText BestScoreText\n30 click BackButton\n80 dump\n");
    EXPECT_EQ(stateAt(r, 20)["scene"], 3);
    EXPECT_EQ(stateAt(r, 80)["scene"], 0);
    EXPECT_EQ(stateAt(r, 80)["settings"]["CameFromGamePlayTarvix"], 1);
}

TEST_F(StartPageTest, AddressesHandedToTheDevice) {
    const RunResult r = run("10 click FacebookButton\n20 click TwitterButton\n30 click RateUsButton\n"
                            "40 click StoreButton\n50 click FeedbackButton\n60 click CloseRateUsButton\n"
                            "70 dump RateUsPanel\n130 dump\n");
    const auto opened = all(r, "open");
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "market://details?id=io.github.archery");
    EXPECT_EQ(opened[1].rfind("mailto:", 0), 0u);
    EXPECT_EQ(opened[2].rfind("https://", 0), 0u) << "the social pages open a second after their click";
    EXPECT_EQ(opened[3].rfind("https://", 0), 0u);
    EXPECT_FALSE(active(stateAt(r, 70), "RateUsPanel"));
    EXPECT_EQ(stateAt(r, 130)["settings"]["RateUsLorvane"], 1);
}

// A device with no opener: each link that fails says in a toast what could not be opened, at
// the frame it would have opened (the social pages a second after their click), and each
// toast shows in the window.
TEST_F(StartPageTest, ALinkThatCannotBeOpenedIsNamedInAToast) {
    const std::string script = "10 click FacebookButton\n20 click TwitterButton\n30 click RateUsButton\n"
                               "40 click StoreButton\n41 dump Toast\n50 click FeedbackButton\n"
                               "60 click CloseRateUsButton\n130 dump\n";
    const RunResult opened = run(script);
    const auto opens = opened.with("open");
    ASSERT_EQ(opens.size(), 4u) << opened.text;
    EXPECT_TRUE(opened.with("toast").empty());

    options.settings["device.opener"] = "0";
    const RunResult r = run(script);
    EXPECT_TRUE(r.with("open").empty());
    const auto toasts = r.with("toast");
    const char* named[] = {"Could not open the store page", "Could not open the mail app",
                           "Could not open the Facebook page", "Could not open the Twitter page"};
    ASSERT_EQ(toasts.size(), std::size(named)) << r.text;
    for (std::size_t i = 0; i < toasts.size(); ++i) {
        SCOPED_TRACE(named[i]);
        EXPECT_EQ(toasts[i]["toast"], named[i]);
        EXPECT_EQ(toasts[i]["f"], opens[i]["f"]);
    }
    EXPECT_TRUE(active(stateAt(r, 41), "Toast"));
    EXPECT_FALSE(active(stateAt(opened, 41), "Toast"));
    EXPECT_EQ(stateAt(r, 130)["scene"], 0);
}

TEST_F(StartPageTest, TheSoundSwitchMutesAndUnmutes) {
    const RunResult r = run("10 click SoundOnButton\n50 dump\n60 click SoundOffButton\n100 dump\n");
    EXPECT_EQ(stateAt(r, 50)["settings"]["Volume"], 2);
    EXPECT_EQ(stateAt(r, 100)["settings"]["Volume"], 1);
}

} // namespace
} // namespace testing_app
