// SPDX-License-Identifier: MIT
// The first-game hint across runs: a new player's first game shows it until the first pull,
// the data folder keeps that it was shown, and the next run's game on that folder has none.
#include "tests/scripts/ScriptFixture.h"

namespace testing_app {
namespace {

class FirstGameHintRunTest : public ScriptTest {};

TEST_F(FirstGameHintRunTest, ShownInTheFirstGameOnlyAcrossTwoRunsOnOneDataFolder) {
    const std::string script = "2 dump FirstGameHint\n"
                               "9 dump FirstGameHint\n"
                               "10 mouse down world -6.7 -1.5\n"
                               "10 dump FirstGameHint\n"
                               "14 mouse move world -7.5 -1.5\n"
                               "20 mouse up world -7.5 -1.5\n"
                               "30 dump FirstGameHint\n";
    const RunResult first = run(script);
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_TRUE(active(stateAt(first, 2), "FirstGameHint"));
    EXPECT_TRUE(active(stateAt(first, 9), "FirstGameHint")) << "up until the pull";
    EXPECT_FALSE(active(stateAt(first, 10), "FirstGameHint")) << "gone at the press on the string";
    EXPECT_FALSE(active(stateAt(first, 30), "FirstGameHint"));
    EXPECT_EQ(stateAt(first, 30)["settings"]["FirstGameHintShown"], 1);

    const RunResult second = run(script);
    ASSERT_EQ(second.exitCode, 0);
    for (const int frame : {2, 9, 30}) EXPECT_FALSE(active(stateAt(second, frame), "FirstGameHint")) << frame;
}

} // namespace
} // namespace testing_app
