// SPDX-License-Identifier: MIT
// Scripted runs of the back key on the screens and panels that have no answer of their own,
// and of open panels keeping the controls beneath them out of reach.
#include "tests/scripts/ScriptFixture.h"

#include <string>

namespace testing_app {
namespace {

class BackAndPanelsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        options.scene = "0";
    }
};

// The back key goes back as the screen's Back control does: with its click and half a second
// (30 frames at 60 a second) for it to be heard. Pressed at 10, the start page is in from 41.
TEST_F(BackAndPanelsTest, BackKeyOnASideScreenReturnsToTheStartPageAsItsBackControlDoes) {
    for (const char* scene : {"2", "3"}) {
        SCOPED_TRACE(testing::Message() << "scene " << scene);
        options.scene = scene;
        const RunResult r = run("10 key down back\n11 key up back\n40 dump\n41 dump\n");
        EXPECT_EQ(stateAt(r, 40)["scene"], std::stoi(scene));
        EXPECT_EQ(stateAt(r, 41)["scene"], 0);
    }
}

// A panel the game adds closes on the back key's press, and the key goes no further: neither
// the exit question (the press) nor the swap to the other games (the release) follows.
TEST_F(BackAndPanelsTest, BackKeyClosesAnOpenPanelAndNothingElse) {
    for (const char* opener : {"SettingsButton", "RateUsButton"}) {
        SCOPED_TRACE(opener);
        const RunResult r = run(std::string("10 click ") + opener +
                                "\n20 dump SettingsPanel RateUsPanel\n30 key down back\n31 dump SettingsPanel "
                                "RateUsPanel ExitPanel\n32 key up back\n50 dump ExitPanel MoreGamesPanel MainMenu\n");
        const char* panel = std::string(opener) == "SettingsButton" ? "SettingsPanel" : "RateUsPanel";
        EXPECT_TRUE(active(stateAt(r, 20), panel));
        EXPECT_FALSE(active(stateAt(r, 31), panel));
        EXPECT_FALSE(active(stateAt(r, 31), "ExitPanel"));
        EXPECT_FALSE(active(stateAt(r, 50), "ExitPanel"));
        EXPECT_FALSE(active(stateAt(r, 50), "MoreGamesPanel"));
        EXPECT_TRUE(active(stateAt(r, 50), "MainMenu"));
        // With the panel gone, the start page's own answer is back.
        const RunResult again = run(std::string("10 click ") + opener +
                                    "\n30 key down back\n32 key up back\n40 key down back\n41 dump ExitPanel\n");
        EXPECT_TRUE(active(stateAt(again, 41), "ExitPanel"));
    }
}

// The top of Play shows above the other games' box at 1280x720 (canvas scale 2/3: Play spans
// y 233..433, the box's top is at 387). A press there, beside the open panel, does nothing;
// with the panel closed the same press starts a game.
TEST_F(BackAndPanelsTest, APressBesideAnOpenPanelReachesNothingBeneathIt) {
    const std::string press = "40 mouse down 640 420\n41 mouse up 640 420\n100 dump\n";
    const RunResult open = run("10 click MoreGamesButton\n" + press);
    EXPECT_EQ(stateAt(open, 100)["scene"], 0);
    const RunResult closed = run(press);
    EXPECT_EQ(stateAt(closed, 100)["scene"], 1);
    // The settings panel's shade takes a press on Play's middle.
    const RunResult shaded = run("10 click SettingsButton\n40 mouse down 640 333\n41 mouse up 640 333\n100 dump\n");
    EXPECT_EQ(stateAt(shaded, 100)["scene"], 0);
}

// Tab walks only the open panel's controls: however far it goes, Return presses one of the
// panel's own (Back, Exit or a game), never a menu control beneath it: no scene loads and the
// sound switch keeps its setting.
TEST_F(BackAndPanelsTest, FocusStaysInsideAnOpenPanel) {
    const auto volume = [](const RunResult& r) {
        return r.with("state").back()["state"]["settings"].value("Volume", 0);
    };
    const int untouched = volume(run("10 click MoreGamesButton\n100 end\n"));
    for (int tabs = 1; tabs <= 6; ++tabs) {
        SCOPED_TRACE(testing::Message() << tabs << " tabs");
        std::string script = "10 click MoreGamesButton\n";
        for (int i = 0; i < tabs; ++i) script += std::to_string(40 + 2 * i) + " key down tab\n";
        script += "60 key down return\n100 end\n";
        const RunResult r = run(script);
        for (const auto& l : r.with("scene")) EXPECT_EQ(l["scene"], 0) << "a menu control loaded a scene";
        EXPECT_EQ(volume(r), untouched) << "the sound switch was pressed";
    }
}

} // namespace
} // namespace testing_app
