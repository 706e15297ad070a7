// SPDX-License-Identifier: MIT
// The runner on a small probe scene: script events arrive in their frames and places, clicks
// press the named button, dumps describe objects, run settings fill, signals and quits end
// the run with a final state, and the run lasts as long as the script and --frames ask.
#include "game/Context.h"
#include "tests/app/RunnerFixture.h"

#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/store/SqliteSettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/play/DataManager.h"
#include "game/play/GameManager.h"

namespace testing_app {
namespace {

// Runs scripts against a tiny scene of its own, so that frame numbers and pixel positions can be
// worked out by hand. registerProbe builds the scene, InputProbe turns the input it receives into
// log lines, and ProbeRunTest::probe runs a script on the two; the tests then read logs, states
// and settings back from the result. An event written for frame N is applied before the frame
// count moves on, so its input shows at N while a warning about it carries N-1. The expected
// numbers depend on the scene's layout and on a 1280 by 720 window, so a change to either reaches
// many tests.
constexpr int kProbeScene = 7;

// The casts drop the fraction instead of rounding, so expected positions are chosen to fall on
// whole pixels.
std::string point(eng::Vec2 p) {
    return std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
}

// Logs the input it sees each frame; the back key quits.
class InputProbe : public eng::ComponentOf<InputProbe> {
public:
    void onFrame() override {
        const eng::Input& in = engine().input();
        if (in.buttonDown()) eng::Log::info("down " + point(in.pointer()));
        if (in.buttonUp()) eng::Log::info("up " + point(in.pointer()));
        // Other phases are passed over, so a finger held for many frames logs its two ends and
        // nothing between.
        for (const eng::Touch& t : in.touches())
            if (t.phase == eng::TouchPhase::Began || t.phase == eng::TouchPhase::Ended)
                eng::Log::info("touch " + std::to_string(t.fingerId) +
                               (t.phase == eng::TouchPhase::Began ? " began " : " ended ") + point(t.position));
        // The frame that asks to quit is still completed and counted: a back key at frame 6 gives
        // a run of 6 frames.
        if (in.backDown()) engine().requestQuit();
    }
    void onPause(bool paused) override { eng::Log::info(paused ? "paused" : "resumed"); }
};

// A camera on the origin showing 10 units of height, a button in the lower-left quarter, a
// turned marker, and a hidden object.
void registerProbe(eng::Engine& engine) {
    engine.registerScene(kProbeScene, "Probe", [](eng::Engine& e) {
        eng::SceneObject& cam = e.createObject("Camera");
        cam.setTag("MainCamera");
        cam.setPosition({0, 0, -10});
        // The size is half the visible height: 5 shows 10 units, and 720 / 10 gives the 72 pixels
        // a unit used in the expected positions.
        cam.addComponent<eng::Camera>().orthographicSize = 5;
        cam.addComponent<InputProbe>();

        eng::SceneObject& canvas = e.createObject("Canvas");
        canvas.addComponent<eng::Canvas>().referenceResolution = {1280, 720};
        eng::SceneObject& press = e.createObject("Press", &canvas);
        auto& rect = press.addComponent<eng::UiRect>();
        // A quarter of 1280 by 720 puts the button at (320, 180), the point that both the click
        // test and the dump expect.
        rect.anchorMin = rect.anchorMax = {0.25f, 0.25f};
        rect.sizeDelta = {100, 50};
        press.addComponent<eng::Button>().addListener([] { eng::Log::info("pressed"); });

        eng::SceneObject& marker = e.createObject("Marker");
        // x has more decimals than a dump keeps, so that the rounding to four places shows.
        marker.setPosition({2.123456f, -1, 0});
        marker.setEulerAngles({0, 0, 30});
        // Inactive from the start: a click has to refuse it, yet a dump still has to describe it.
        e.createObject("Hidden").setActive(false);
    });
}

class ProbeRunTest : public RunnerFixture {
protected:
    void SetUp() override {
        RunnerFixture::SetUp();
        // Set after the base set-up, so that nothing done there to the options can undo the choice
        // of scene.
        options.scene = std::to_string(kProbeScene);
    }
    RunResult probe(const std::string& script) { return run(script, registerProbe); }
};

TEST_F(ProbeRunTest, EventsArriveInTheirFramesAtTheirPlaces) {
    // Well past the last event, so it is the back key at frame 6, not the frame count, that ends
    // the run and keeps the dump of frame 9 from happening.
    options.frames = 100;
    const RunResult r = probe("2 mouse down 100 200\n"
                              "3 mouse up world 1 0\n" // 72 pixels a unit from the centre
                              "4 touch began world -1 1\n"
                              "4 touch2 began 5 6\n"
                              "4 app pause\n"
                              "5 touch ended world -1 1\n"
                              "6 key down back\n" // the probe quits here
                              "9 dump\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.hasLog(2, "down 100 200"));
    // World (1, 0) is 72 pixels right of the centre (640, 360). World (-1, 1) gives 640 - 72 = 568
    // and 360 + 72 = 432, as y grows upwards.
    EXPECT_TRUE(r.hasLog(3, "up 712 360"));
    EXPECT_TRUE(r.hasLog(4, "touch 0 began 568 432"));
    // touch2 is finger 1, as touch is finger 0. Its position is already in pixels and needs no
    // camera.
    EXPECT_TRUE(r.hasLog(4, "touch 1 began 5 6"));
    EXPECT_TRUE(r.hasLog(4, "paused"));
    EXPECT_TRUE(r.hasLog(5, "touch 0 ended 568 432"));
    EXPECT_EQ(r.frames, 6u);
    const auto states = r.with("state");
    // The one state is the final one; a second would mean that the dump of frame 9 had run after
    // the quit.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["f"], 6);
    EXPECT_EQ(r.lines.back(), states[0]) << "the final state is the last line";
    EXPECT_EQ(r.raw.front(), R"({"f":1,"scene":7,"name":"Probe"})");
}

TEST_F(ProbeRunTest, AScreenshotFrameTheRunNeverReachesFailsTheRunSayingSo) {
    const auto shot = dataDir.path() / "shot.png";
    options.screenshotPath = shot.string();
    // Lies beyond the quit at frame 6, so the picture can't be taken and the run has to throw
    // instead of returning a result.
    options.screenshotFrame = 20;
    try {
        probe("6 key down back\n"); // the probe quits here
        ADD_FAILURE() << "the run ended as if the picture had been taken";
    } catch (const app::RunError& e) {
        EXPECT_STREQ(e.what(), ("the run ended at frame 6, before frame 20 of the screenshot '" + shot.string() +
                                "'; nothing was saved")
                                   .c_str());
    }
    EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST_F(ProbeRunTest, WorldPositionsBeforeAnyCameraAreSkippedWithAWarning) {
    const RunResult r = probe("1 mouse down world 1 1\n2 mouse up world 1 1\n");
    // The event of frame 1 is applied while the count is still 0, before the scene and its camera
    // are there. By frame 2 the camera exists, and world (1, 1) becomes (712, 432).
    EXPECT_TRUE(r.hasLog(0, "s.txt:1: no main camera to place a world position; the event is skipped"));
    EXPECT_TRUE(r.hasLog(2, "up 712 432"));
}

class ClickTest : public ProbeRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClickTest, PressesTheNamedButtonAndWarnsForAbsentOnes) {
    options.touch = GetParam();
    const RunResult r = probe("2 click Hidden\n3 click Press\n3 click Nowhere\n");
    // The button sits at a quarter of the screen: (320, 180).
    if (options.touch) {
        EXPECT_TRUE(r.hasLog(3, "touch 0 began 320 180"));
        EXPECT_TRUE(r.hasLog(4, "touch 0 ended 320 180"));
    } else {
        EXPECT_TRUE(r.hasLog(3, "down 320 180"));
        EXPECT_TRUE(r.hasLog(4, "up 320 180"));
    }
    EXPECT_TRUE(r.hasLog(4, "pressed"));
    // Absent and inactive objects get the same warning. It carries the frame before the event's
    // own: 1 for the click at 2, and 2 for the click at 3.
    EXPECT_TRUE(r.hasLog(1, "s.txt:1: no active object 'Hidden' on screen to click; skipped"));
    EXPECT_TRUE(r.hasLog(2, "s.txt:3: no active object 'Nowhere' on screen to click; skipped"));
    // The last script line is at frame 3, but the release of its click needs frame 4, so the run
    // goes on for it.
    EXPECT_EQ(r.frames, 4u);
    // Guards against a stray warning, such as one about the Press button, that the checks above
    // would let through.
    for (const auto& l : r.with("log")) {
        if (l["level"] == "warning") {
            EXPECT_NE(l["log"].get<std::string>().find("no active object"), std::string::npos) << l;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MouseAndTouch, ClickTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Touch" : "Mouse"; });

TEST_F(ProbeRunTest, DumpDescribesActiveInactiveAndAbsentObjectsAndTheStore) {
    // Events of one frame are applied in script order, so the dump already shows both settings
    // written before it.
    const RunResult r = run("1 settings set Volume 1\n1 settings set Best 40\n1 dump Press Marker Hidden Nowhere\n",
                            [](eng::Engine& e) {
                                registerProbe(e);
                                game::Context& game = game::context(e);
                                game.setCurrentScore(12);
                                game.setNumberOfArrows(4);
                                game.lifeCount = 2;
                            });
    const auto states = r.with("state");
    ASSERT_EQ(states.size(), 2u);
    ASSERT_EQ(r.raw.size(), r.lines.size());
    // The raw text is searched, not the parsed line, because key order and number format are part
    // of what is compared.
    const auto dump = std::find_if(r.raw.begin(), r.raw.end(), [](auto& l) { return l.find("\"state\"") != l.npos; });
    ASSERT_NE(dump, r.raw.end());
    // Marker's sx is 640 + 2.123456 * 72 = 792.8888 and its sy 360 - 72 = 288. Settings come
    // sorted by key although Volume was set first, while objects keep the order of the dump line;
    // an unknown name gives null.
    EXPECT_EQ(
        *dump,
        R"({"f":1,"state":{"scene":7,"score":12,"arrows":4,"lives":2,"revive":0,"popup":false,"grid":[],"moreGames":false,)"
        R"("settings":{"Best":40,"Volume":1},)"
        R"("objects":{"Press":{"active":true,"x":0.0,"y":0.0,"rot":0.0,"sx":320.0,"sy":180.0},)"
        R"("Marker":{"active":true,"x":2.1235,"y":-1.0,"rot":30.0,"sx":792.8888,"sy":288.0},)"
        R"("Hidden":{"active":false,"x":0.0,"y":0.0,"rot":0.0,"sx":640.0,"sy":360.0},"Nowhere":null},)"
        R"("screen":{"width":1280,"height":720}}})");
    // The second state is the final one. No names were asked for, so it has no objects, but the
    // settings are still there.
    EXPECT_FALSE(states[1]["state"].contains("objects"));
    EXPECT_EQ(states[1]["state"]["settings"], (nlohmann::json{{"Best", 40}, {"Volume", 1}}));
}

TEST_F(ProbeRunTest, NetAndSetFillTheRunSettings) {
    options.settings = {{"ads", "off"}};
    // The script's value is added beside the settings given in the options; in the next run the
    // later net line replaces the earlier one.
    EXPECT_EQ(probe("1 net offline\n").settings, (app::RunSettings{{"ads", "off"}, {"net.reachable", "0"}}));
    EXPECT_EQ(probe("1 net offline\n2 net online\n").settings,
              (app::RunSettings{{"ads", "off"}, {"net.reachable", "1"}}));
}

TEST_F(ProbeRunTest, RunsUntilTheScriptEndsAndTheFramesHavePassed) {
    const struct {
        const char* script;
        std::uint64_t frames;
        std::uint64_t expected;
    } cases[] = {{"", 0, 1}, {"", 5, 5}, {"3 dump\n", 0, 3}, {"3 dump\n", 10, 10}, {"4 click Press\n", 2, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " frames " + std::to_string(c.frames));
        options.frames = c.frames;
        const RunResult r = probe(c.script);
        EXPECT_EQ(r.frames, c.expected);
        EXPECT_EQ(r.with("state").back()["f"], c.expected);
    }
}

class StopSignalTest : public ProbeRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, EndsTheRunWithTheFinalStateAndAFlushedStore) {
    const int signal = GetParam();
    // Far more frames than the test should run, so that an end at frame 4 can be put down to the
    // signal.
    options.frames = 1'000'000;
    // The warning of the absent click raises the signal from inside the run, as Ctrl-C would.
    const int sink = eng::Log::addSink([signal](eng::LogLevel level, std::string_view) {
        if (level == eng::LogLevel::Warning) std::raise(signal);
    });
    const RunResult r = probe("2 settings set Best 7\n4 click Nowhere\n");
    // The sink has to go before the next test, or any later warning would raise the signal again.
    eng::Log::removeSink(sink);
    // The shell's convention for an end by signal: SIGINT, which is 2, gives 130.
    EXPECT_EQ(r.exitCode, 128 + signal);
    EXPECT_EQ(r.frames, 4u);
    EXPECT_EQ(r.lines.back()["f"], 4);
    EXPECT_EQ(r.lines.back()["state"]["settings"]["Best"], 7);
    // Opened afresh from the directory, so the value must have reached the disk and not just the
    // run's memory.
    EXPECT_EQ(eng::SqliteSettingsStore::open(dataDir.path())->getInt("Best"), 7);
}

// A second signal is for a run that does not stop: the process ends by it at once.
TEST_P(StopSignalTest, ASecondOneEndsTheProcessAtOnce) {
    const int signal = GetParam();
    options.frames = 1'000'000;
    // The second signal kills its process, so the run is made in a child and the test process
    // reads how it ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::Log::addSink([signal](eng::LogLevel level, std::string_view) {
            if (level != eng::LogLevel::Warning) return;
            std::raise(signal);
            std::raise(signal);
            // _exit skips the exit handlers and buffered output the child inherited from the test
            // process. Codes 3 and 4 tell a survived second signal from a run that ended without
            // reaching it.
            _exit(3); // still running after the second
        });
        probe("4 click Nowhere\n");
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // Test names must be unique, and whatever is not SIGINT or SIGTERM is
                             // called Hup, so a further signal needs a name of its own here.
                             return std::string(info.param == SIGINT ? "Int" : info.param == SIGTERM ? "Term" : "Hup");
                         });

TEST_F(ProbeRunTest, TheStartSceneIsFoundByIndexOrNameOrRefused) {
    options.scene = "Probe";
    EXPECT_EQ(probe("").with("scene").at(0)["scene"], kProbeScene);
    // The probe registers scene 7 alone, so neither this index nor this name can be found.
    for (const char* unknown : {"3", "Menu"}) {
        options.scene = unknown;
        try {
            probe("");
            ADD_FAILURE() << unknown << " accepted";
        } catch (const app::RunError& e) {
            EXPECT_EQ(std::string(e.what()), "unknown scene '" + std::string(unknown) + "' (--scene)");
        }
    }
}

} // namespace
} // namespace testing_app
