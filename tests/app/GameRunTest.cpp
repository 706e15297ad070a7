// SPDX-License-Identifier: MIT
// The runner on the real game scene: a fresh game in the trace, the bow's place in a dump, a
// scripted shot that spends an arrow, and the same trace from the same script twice.
#include "tests/app/RunnerFixture.h"
#include "tests/support/Mounts.h"

namespace testing_app {
namespace {

// Press at the string, pull back fully, release behind the click limit: one arrow flies.
constexpr const char* kShot = "2 mouse down world -6.7 -1.5\n"
                              "3 mouse move world -7.1 -1.55\n"
                              "4 mouse move world -7.5 -1.6\n"
                              "6 mouse up world -7.5 -1.6\n"
                              "8 dump Bow Arrow\n"
                              "90 dump Bow\n";

using GameRunTest = RunnerFixture;

TEST_F(GameRunTest, AFewFramesGiveTheSceneLineAndAFreshGame) {
    options.frames = 5;
    const RunResult r = run("");
    EXPECT_EQ(r.exitCode, 0);
    ASSERT_FALSE(r.raw.empty());
    EXPECT_NE(std::find(r.raw.begin(), r.raw.end(), R"({"f":1,"scene":1,"name":"Game"})"), r.raw.end()) << r.text;
    const auto& last = r.lines.back();
    EXPECT_EQ(last["f"], 5);
    EXPECT_EQ(last["state"]["scene"], 1);
    EXPECT_EQ(last["state"]["score"], 0);
    EXPECT_EQ(last["state"]["arrows"], 10);
    EXPECT_EQ(last["state"]["lives"], 3);
    EXPECT_TRUE(last["state"]["settings"].is_object());
}

TEST_F(GameRunTest, DumpBowGivesItsPlaceInTheWorldAndOnScreen) {
    const RunResult r = run("1 dump Bow\n");
    const auto states = r.with("state");
    ASSERT_FALSE(states.empty());
    const auto& bow = states[0]["state"]["objects"]["Bow"];
    ASSERT_TRUE(bow.is_object()) << r.text;
    EXPECT_EQ(bow["active"], true);
    EXPECT_DOUBLE_EQ(bow["x"].get<double>(), -6.5);
    EXPECT_DOUBLE_EQ(bow["y"].get<double>(), -1.5);
    EXPECT_DOUBLE_EQ(bow["rot"].get<double>(), 0);
    // 720 pixels show 10 units: 72 a unit from the centre of 1280x720.
    EXPECT_DOUBLE_EQ(bow["sx"].get<double>(), 640 - 6.5 * 72);
    EXPECT_DOUBLE_EQ(bow["sy"].get<double>(), 360 - 1.5 * 72);
}

TEST_F(GameRunTest, AScriptedShotSpendsAnArrowAndRepeatsByteForByte) {
    const RunResult first = run(kShot);
    const auto states = first.with("state");
    ASSERT_EQ(states.size(), 3u) << first.text;
    // Drawn: the bow turned to aim and the arrow pulled back along it.
    const auto& drawn = states[0]["state"]["objects"];
    EXPECT_NE(drawn["Bow"]["rot"].get<double>(), 0) << first.text;
    ASSERT_TRUE(drawn["Arrow"].is_object()) << first.text;
    EXPECT_LT(drawn["Arrow"]["x"].get<double>(), -6.5 + 1.4);
    EXPECT_EQ(states[2]["state"]["arrows"], 9) << first.text;

    TempDir otherData;
    options.dataDir = otherData.path().string();
    const RunResult second = run(kShot);
    EXPECT_EQ(second.text, first.text);
}

// A data folder on a disk that refuses writes (read-only, or full): the game plays with what the
// settings file holds, warns once that changes are not saved, and ends listing the file's values.
TEST_F(GameRunTest, ADataFolderOnADiskThatRefusesWritesIsPlayedWithItsStoredSettings) {
    if (const auto why = testing_support::privateMountsUnavailable(); !why.empty()) GTEST_SKIP() << why;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "read-only");
        testing_support::SmallTmpfs disk(dataDir.path() / (full ? "full" : "read-only"), 1 << 20);
        ASSERT_TRUE(disk.mounted());
        options.dataDir = (disk.path() / "data").string();
        options.frames = 3;
        ASSERT_EQ(run("1 settings set ReviveGame 1\n1 settings set Best 5\n").exitCode, 0);
        ASSERT_TRUE(full ? (disk.fill(), true) : disk.setReadOnly(true));
        const RunResult r = run("1 settings set Best 9\n2 dump\n");
        EXPECT_EQ(r.exitCode, 0);
        std::vector<nlohmann::json> problems;
        for (const auto& l : r.with("log"))
            if (l["level"] != "info") problems.push_back(l);
        ASSERT_EQ(problems.size(), 1u) << r.text;
        EXPECT_EQ(problems[0]["level"], "warning");
        EXPECT_NE(problems[0]["log"].get<std::string>().find("changes are not saved"), std::string::npos) << r.text;
        const auto states = r.with("state");
        ASSERT_EQ(states.size(), 2u) << r.text;
        EXPECT_EQ(states[0]["state"]["revive"], 1) << "the stored revive is the game's";
        // The first run's game showed the first-game hint and stored so.
        EXPECT_EQ(states[0]["state"]["settings"],
                  nlohmann::json({{"Best", 9}, {"FirstGameHintShown", 1}, {"ReviveGame", 1}}));
        EXPECT_EQ(states[1]["state"]["settings"],
                  nlohmann::json({{"Best", 5}, {"FirstGameHintShown", 1}, {"ReviveGame", 1}}));
    }
}

} // namespace
} // namespace testing_app
