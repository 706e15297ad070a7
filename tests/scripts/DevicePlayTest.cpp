// The same shot by each device a player may hold, through the whole game and real physics:
// a full draw straight at the target's first place scores, and only a pad's hit rumbles.
#include "tests/scripts/ScriptFixture.h"

#include <ostream>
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
    ::testing::Values(DeviceShot{"Mouse",
                                 "10 mouse down world -6.7 -1.5\n14 mouse move world -7.5 -1.5\n20 mouse up world -7.5 -1.5\n",
                                 false},
                      DeviceShot{"Keys", "10 key down space\n60 key up space\n", false},
                      DeviceShot{"PadTrigger", "1 pad added\n10 pad axis triggerright 1\n60 pad axis triggerright 0\n", true},
                      DeviceShot{"PadA", "1 pad added\n10 pad button down a\n60 pad button up a\n", true}),
    [](const ::testing::TestParamInfo<DeviceShot>& info) { return std::string(info.param.device); });

} // namespace
} // namespace testing_app
