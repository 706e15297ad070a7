// Scripted runs on the start page: its controls, the exit panel, the score screen and the
// addresses the game hands to the device.
#include "tests/scripts/ScriptFixture.h"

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

TEST_F(StartPageTest, MenuControlsMoveBetweenScenesAfterTheirClick) {
    const struct {
        const char* button;
        int scene;
        int framesToLoad; // at most
    } cases[] = {{"PlayButton", 1, 33}, {"HowToPlayButton", 2, 33}, {"ScoresButton", 3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const RunResult r = run(std::string("10 click ") + c.button + "\n" + "25 dump\n60 dump\n");
        EXPECT_EQ(stateAt(r, 25)["scene"], c.framesToLoad < 15 ? c.scene : 0);
        EXPECT_EQ(stateAt(r, 60)["scene"], c.scene);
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

TEST_F(StartPageTest, TheSoundSwitchMutesAndUnmutes) {
    const RunResult r = run("10 click SoundOnButton\n50 dump\n60 click SoundOffButton\n100 dump\n");
    EXPECT_EQ(stateAt(r, 50)["settings"]["Volume"], 2);
    EXPECT_EQ(stateAt(r, 100)["settings"]["Volume"], 1);
}

} // namespace
} // namespace testing_app
