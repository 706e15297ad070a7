// SPDX-License-Identifier: MIT
// The same shot by each device a player may hold, through the whole game and real physics:
// a full draw straight at the target's first place scores, and only a pad's hit rumbles.
#include "tests/scripts/ScriptFixture.h"

#include <ostream>
#include <sstream>
#include <string>

namespace testing_app {
namespace {

struct DeviceShot {
    const char* device;
    const char* script; // a full draw at 0 degrees, let go by frame 60
    bool rumbles;
};

void PrintTo(const DeviceShot& shot, std::ostream* out) { *out << shot.device; }

class DevicePlayTest : public ScriptTest, public ::testing::WithParamInterface<DeviceShot> {};

TEST_P(DevicePlayTest, AFullDrawHitsAndOnlyAPadRumbles) {
    options.frames = 200;
    const RunResult r = run(GetParam().script);
    ASSERT_EQ(r.exitCode, 0);
    const nlohmann::json end = r.with("state").back()["state"];
    EXPECT_EQ(end["arrows"], 9) << "one shot";
    EXPECT_GT(end["score"].get<int>(), 0) << "it hit";
    const auto rumbles = r.with("rumble");
    EXPECT_EQ(rumbles.size(), GetParam().rumbles ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DevicePlayTest,
    ::testing::Values(
        DeviceShot{"Mouse",
                   "10 mouse down world -6.7 -1.5\n14 mouse move world -7.5 -1.5\n20 mouse up world -7.5 -1.5\n",
                   false},
        DeviceShot{"Keys", "10 key down space\n60 key up space\n", false},
        DeviceShot{"PadTrigger", "1 pad added\n10 pad axis triggerright 1\n60 pad axis triggerright 0\n", true},
        DeviceShot{"PadA", "1 pad added\n10 pad button down a\n60 pad button up a\n", true}),
    [](const ::testing::TestParamInfo<DeviceShot>& info) { return std::string(info.param.device); });

// A whole game with one device alone, from the start page: into the game through the menu, a
// scored hit, three misses to the revive offer, the revive taken from the offer's buttons, the
// last life lost, the second offer declined, and the score panel left by its Retry button.
class OneDeviceGameTest : public ScriptTest, public ::testing::WithParamInterface<bool> {
protected:
    bool pad() const { return GetParam(); }
    std::ostringstream script;
    // A menu key as this device has it: the keys' own, or the pad button standing for it.
    void press(int frame, const char* key, const char* padButton) {
        if (pad())
            script << frame << " pad button down " << padButton << "\n"
                   << frame + 2 << " pad button up " << padButton << "\n";
        else
            script << frame << " key down " << key << "\n" << frame + 2 << " key up " << key << "\n";
    }
    void aimDown(int frame) {
        if (pad())
            script << frame << " pad axis lefty 1\n" << frame + 30 << " pad axis lefty 0\n";
        else
            script << frame << " key down s\n" << frame + 30 << " key up s\n";
    }
    void shoot(int frame) {
        if (pad())
            script << frame << " pad axis triggerright 1\n" << frame + 50 << " pad axis triggerright 0\n";
        else
            script << frame << " key down space\n" << frame + 50 << " key up space\n";
    }
};

TEST_P(OneDeviceGameTest, FromTheMenuThroughAHitARevivedLifeAndTheScorePanelToANewGame) {
    options.scene = "0";
    if (pad()) script << "1 pad added\n";
    press(10, "down", "dpdown"); // the focus on Play
    press(20, "return", "a");
    shoot(200); // straight at the target's first place
    script << "399 dump\n";
    for (int f : {400, 600, 800}) {
        aimDown(f);
        shoot(f + 35);
    }
    script << "999 dump\n";
    press(1000, "down", "dpdown"); // Watch now, the offer's first focus
    press(1020, "return", "a");
    script << "1400 dump\n";
    shoot(1450); // still aimed low: the revived life goes too
    script << "1700 dump\n";
    press(1710, "down", "dpdown"); // Watch now, the offer's first focus
    press(1714, "left", "dpleft"); // No thanks, left of it in its row
    press(1730, "return", "a");
    script << "1900 dump ScorePanel\n";
    press(1910, "down", "dpdown"); // Retry, the score panel's first
    press(1920, "return", "a");
    script << "2100 dump\n";
    const RunResult r = run(script.str());
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.with("scene").empty());
    EXPECT_EQ(r.with("scene").back()["name"], "Game") << "Play pressed from the menu";
    const nlohmann::json hit = stateAt(r, 399), offer = stateAt(r, 999), revived = stateAt(r, 1400);
    EXPECT_EQ(hit["score"], 30);
    EXPECT_EQ(hit["lives"], 3);
    EXPECT_EQ(offer["lives"], 0);
    EXPECT_TRUE(offer["popup"].get<bool>()) << "the revive offer is up";
    EXPECT_FALSE(revived["popup"].get<bool>());
    EXPECT_EQ(revived["lives"], 1) << "the revive's life";
    EXPECT_EQ(revived["arrows"].get<int>(), offer["arrows"].get<int>() + 2) << "and its two arrows";

    EXPECT_TRUE(stateAt(r, 1700)["popup"].get<bool>()) << "offered again";
    EXPECT_TRUE(active(stateAt(r, 1900), "ScorePanel")) << "declined: the game's end";
    const auto scenes = r.with("scene");
    EXPECT_GT(scenes.back()["f"].get<int>(), 1920) << "the score panel left";
    EXPECT_EQ(scenes.back()["name"], "Game") << "by Retry, into a new game";
    EXPECT_EQ(stateAt(r, 2100)["lives"], 3);
}

INSTANTIATE_TEST_SUITE_P(Devices, OneDeviceGameTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Pad" : "Keys"; });

} // namespace
} // namespace testing_app
