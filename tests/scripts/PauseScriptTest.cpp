// SPDX-License-Identifier: MIT
// The player's pause from the HUD's pause button in scripted runs: the frames go on while it
// stands (the script's events play in them) and no game time passes; Resume goes on from the
// very moment the pause began, Menu leaves for the start page with nothing saved, the keys walk
// and press the pause screen's buttons, and a run with pauses replays from its recording.
#include "tests/scripts/ScriptFixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace testing_app {
namespace {

// A drag on the string and a release at 20: the arrow is in flight from frame 21.
const std::string kShot = "10 mouse down world -6.7 -1.5\n14 mouse move world -7.5 -1.5\n20 mouse up world -7.5 -1.5\n";

class PauseScriptTest : public ScriptTest {
protected:
    // The script's lines in frame order (a script's frames never go down).
    static std::string inFrameOrder(const std::string& script) {
        std::istringstream in(script);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::stable_sort(lines.begin(), lines.end(),
                         [](const std::string& a, const std::string& b) { return std::stoull(a) < std::stoull(b); });
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
};

// Paused by a click at 25 (released at 26, so frames 27 to 101 are the pause's) and resumed by
// a click at 100: the arrow stands still in mid-flight throughout, and from frame 102 on it
// flies as the unpaused run's did from frame 27, a frame's step later than the pause's start.
// A drag made on the pause screen shoots nothing.
TEST_F(PauseScriptTest, ThePauseButtonStopsGameTimeWhileFramesGoOnAndResumeGoesOnFromThere) {
    const std::string arrowAt = "26 dump Arrow\n27 dump Arrow\n35 dump Arrow\n";
    const RunResult plain = run(kShot + arrowAt);
    const RunResult paused =
        run(inFrameOrder(kShot + arrowAt +
                         "25 click PauseButton\n"
                         "28 dump ResumeButton PauseMenuButton\n60 dump Arrow\n100 click ResumeButton\n"
                         "101 dump Arrow\n102 dump Arrow ResumeButton\n110 dump Arrow\n"));
    ASSERT_EQ(paused.exitCode, 0);
    const auto arrow = [](const RunResult& r, int frame) { return stateAt(r, frame)["objects"]["Arrow"]; };
    ASSERT_NE(arrow(plain, 26), arrow(plain, 27)) << "the fixture's arrow flies";
    EXPECT_TRUE(paused.hasLog(26, "paused by the player"));
    EXPECT_TRUE(active(stateAt(paused, 28), "ResumeButton"));
    EXPECT_TRUE(active(stateAt(paused, 28), "PauseMenuButton")) << "the game has a start page to leave for";
    for (int frame : {27, 35, 60, 101}) EXPECT_EQ(arrow(paused, frame), arrow(plain, 26)) << "frame " << frame;
    EXPECT_TRUE(paused.hasLog(101, "the player goes on: the game resumes"));
    EXPECT_FALSE(active(stateAt(paused, 102), "ResumeButton")) << "the pause screen is gone";
    EXPECT_EQ(arrow(paused, 102), arrow(plain, 27));
    EXPECT_EQ(arrow(paused, 110), arrow(plain, 35));

    // A drag on the string made on the pause screen is taken by it: once the game goes on, the
    // arrow on the bow stays there.
    const RunResult dragged = run("20 click PauseButton\n30 mouse down world -6.7 -1.5\n34 mouse move world -7.5 -1.5\n"
                                  "40 mouse up world -7.5 -1.5\n60 click ResumeButton\n150 dump\n");
    EXPECT_TRUE(dragged.hasLog(61, "the player goes on: the game resumes"));
    EXPECT_EQ(stateAt(dragged, 150)["arrows"], 10);
}

// Menu leaves the game for the start page at once, as the back key does in play: no score is
// saved and nothing is stored of the way back; the start page then runs on the clock again.
TEST_F(PauseScriptTest, MenuLeavesAScoredGameForTheStartPageWithNothingSaved) {
    const RunResult r = run("10 key down space\n60 key up space\n199 dump\n200 click PauseButton\n"
                            "230 click PauseMenuButton\n231 dump\n232 dump\n300 dump MainMenu ResumeButton\n");
    ASSERT_EQ(r.exitCode, 0);
    const nlohmann::json before = stateAt(r, 199);
    ASSERT_GT(before["score"].get<int>(), 0) << "the fixture's hit";
    EXPECT_EQ(stateAt(r, 231)["scene"], 1);
    EXPECT_EQ(stateAt(r, 232)["scene"], 0) << "loaded in the frame after the press";
    const nlohmann::json end = stateAt(r, 300);
    EXPECT_TRUE(active(end, "MainMenu"));
    EXPECT_FALSE(active(end, "ResumeButton")) << "the pause ended with the game";
    for (const char* key : {"bestScore", "previousScore", "CameFromGamePlayTarvix"})
        EXPECT_FALSE(end["settings"].contains(key)) << key << ": no score saved, nothing stored of the way back";
    EXPECT_TRUE(r.hasLog(231, "the player goes on: the game resumes"));
}

// Tab lands on Resume and Return (or Space) presses it; Right goes to Menu, whose Return leaves
// the game, and Left back to Resume. Space, the bow's draw too, shoots nothing.
TEST_F(PauseScriptTest, TheKeysWalkThePauseScreenFromResume) {
    const auto tap = [](int frame, const char* key) {
        return std::to_string(frame) + " key down " + key + "\n" + std::to_string(frame + 1) + " key up " + key + "\n";
    };
    const struct {
        const char* name;
        std::string keys;
        int scene; // after the Return at 60
    } rows[] = {{"Tab, Return", tap(30, "tab"), 1},
                {"Tab, Right, Return", tap(30, "tab") + tap(40, "right"), 0},
                {"Tab, Right, Left, Return", tap(30, "tab") + tap(40, "right") + tap(50, "left"), 1},
                {"Tab, Space", tap(30, "tab") + "60 key down space\n70 key up space\n", 1}};
    for (const auto& row : rows) {
        const bool space = row.keys.find("space") != std::string::npos;
        const RunResult r = run(inFrameOrder("20 click PauseButton\n" + row.keys + (space ? "" : tap(60, "return")) +
                                             "59 dump\n120 dump\n"));
        ASSERT_EQ(r.exitCode, 0) << row.name;
        EXPECT_EQ(stateAt(r, 59)["scene"], 1) << row.name;
        EXPECT_TRUE(r.hasLog(60, "the player goes on: the game resumes")) << row.name;
        EXPECT_EQ(stateAt(r, 120)["scene"], row.scene) << row.name;
        if (row.scene == 1) {
            EXPECT_EQ(stateAt(r, 120)["arrows"], 10) << row.name << ": no arrow shot";
        }
    }
}

// The pause a click asks for is not written down as an app event: the replay's own click asks
// for it again, and the replay ends where the run did.
TEST_F(PauseScriptTest, ARunWithAPauseReplaysFromItsRecording) {
    TempDir scratch("pause-replay"), first("pause-first"), again("pause-again");
    const std::string recording = (scratch.path() / "run.script").string();
    options.dataDir = first.path().string();
    options.recordPath = recording;
    const RunResult original =
        run(kShot + "25 click PauseButton\n60 click ResumeButton\n80 click PauseButton\n90 click ResumeButton\n"
                    "120 dump Arrow\n");
    ASSERT_EQ(original.exitCode, 0);
    std::ifstream in(recording);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(written.find(" app "), std::string::npos) << written;
    options.dataDir = again.path().string();
    options.recordPath.reset();
    const RunResult replay = run(written);
    ASSERT_EQ(replay.exitCode, 0);
    EXPECT_EQ(replay.with("state").back(), original.with("state").back());
    EXPECT_EQ(replay.with("log"), original.with("log"));
}

} // namespace
} // namespace testing_app
