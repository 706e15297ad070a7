// SPDX-License-Identifier: MIT
// The command line: each option lands in its field, and a bad argument is refused with a
// message that names it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/Options.h"
#include "app/Run.h"

namespace {

using app::Options;

// Checks the command line in three tables. Good argument lists go through parseOptions and a
// function per row inspects the resulting fields; bad lists must make it throw a UsageError whose
// text holds the row's message. The last test skips parsing and hands app::run an Options with
// just the mode set, reading its output from string streams. Rows are parsed separately, so they
// can be added or reordered freely.
struct GoodCase {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
};

TEST(OptionsTest, GoodArgumentsFillTheirFields) {
    const GoodCase cases[] = {
        {{"--headless"},
         [](const Options& o) {
             // With nothing but --headless given, the rest of this row pins the defaults, so
             // changing a default means changing it here too.
             EXPECT_EQ(o.mode, Options::Mode::Headless);
             EXPECT_EQ(o.frames, 0u);
             EXPECT_EQ(o.width, 1280);
             EXPECT_EQ(o.height, 720);
             // The scene is kept as text because a name such as "Game" is accepted as well as a
             // number. Headless runs default to "1", while the window defaults to "0", as a later
             // row checks.
             EXPECT_EQ(o.scene, "1");
             EXPECT_EQ(o.seed, 1u);
             EXPECT_EQ(o.fps, 60);
             EXPECT_FALSE(o.touch);
             // These are tested for presence, not content: an option that was not given leaves its
             // field unset.
             EXPECT_FALSE(o.scriptPath || o.tracePath || o.dataDir);
             EXPECT_FALSE(o.render || o.fullscreen || o.screenshotPath || o.screenshotFrame);
         }},
        {{"--headless", "--frames", "120", "--script", "a.txt", "--trace", "-", "--data-dir", "/tmp/d"},
         [](const Options& o) {
             EXPECT_EQ(o.frames, 120u);
             EXPECT_EQ(o.scriptPath, "a.txt");
             EXPECT_EQ(o.tracePath, "-");
             EXPECT_EQ(o.dataDir, "/tmp/d");
         }},
        {{"--headless", "--size", "800x600", "--seed", "18446744073709551615", "--fps", "30", "--touch"},
         [](const Options& o) {
             EXPECT_EQ(o.width, 800);
             EXPECT_EQ(o.height, 600);
             // This is 2^64 - 1, the largest unsigned 64-bit value; parsing through a signed or
             // narrower type would fail here.
             EXPECT_EQ(o.seed, 18446744073709551615ull);
             EXPECT_EQ(o.fps, 30);
             EXPECT_TRUE(o.touch);
         }},
        {{"--headless", "--scene", "Game"}, [](const Options& o) { EXPECT_EQ(o.scene, "Game"); }},
        {{"--verbose"}, [](const Options& o) { EXPECT_TRUE(o.verbose); }},
        {{}, [](const Options& o) { EXPECT_FALSE(o.verbose); }},
        {{"--headless", "--set", "ads=off", "--set", "url=a=b", "--set", "empty="},
         [](const Options& o) {
             // Only the first '=' splits name from value, so "url=a=b" gives "url" and "a=b". An
             // empty value is accepted, but the bad table refuses an empty name ("=1").
             EXPECT_EQ(o.settings, (app::RunSettings{{"ads", "off"}, {"url", "a=b"}, {"empty", ""}}));
         }},
        {{"--headless", "--render", "--screenshot", "a.png", "--screenshot-frame", "30"},
         [](const Options& o) {
             EXPECT_TRUE(o.render);
             EXPECT_EQ(o.screenshotPath, "a.png");
             EXPECT_EQ(o.screenshotFrame, 30u);
         }},
        {{"--fullscreen", "--screenshot", "b.png"},
         [](const Options& o) {
             EXPECT_EQ(o.mode, Options::Mode::Window);
             EXPECT_TRUE(o.fullscreen);
             EXPECT_EQ(o.screenshotPath, "b.png");
             EXPECT_FALSE(o.screenshotFrame) << "the run's last frame, known only when it starts";
         }},
        {{},
         [](const Options& o) {
             EXPECT_EQ(o.mode, Options::Mode::Window);
             EXPECT_EQ(o.scene, "0") << "a player starts at the start page";
         }},
        {{"--scene", "1"}, [](const Options& o) { EXPECT_EQ(o.scene, "1"); }},
        {{"--frames", "5"}, [](const Options& o) { EXPECT_EQ(o.mode, Options::Mode::Window); }},
        {{"--headless", "--version"}, [](const Options& o) { EXPECT_EQ(o.mode, Options::Mode::Version); }},
        {{"--version", "--help"}, [](const Options& o) { EXPECT_EQ(o.mode, Options::Mode::Help); }},
        {{"--render", "--help"}, [](const Options& o) { EXPECT_EQ(o.mode, Options::Mode::Help); }},
        {{"--post-reminder", "--data-dir", "d"},
         [](const Options& o) {
             // The rows around this one fix which mode wins when several are asked for: help beats
             // version and the reminder, and each of those beats headless, whatever the order on
             // the line. Help also lifts the rule that --render needs --headless.
             EXPECT_EQ(o.mode, Options::Mode::PostReminder);
             EXPECT_EQ(o.dataDir, "d");
         }},
        {{"--headless", "--post-reminder"}, [](const Options& o) { EXPECT_EQ(o.mode, Options::Mode::PostReminder); }},
        {{"--post-reminder", "--help"}, [](const Options& o) { EXPECT_EQ(o.mode, Options::Mode::Help); }},
    };
    // The trace prints the row's arguments with any failure, since the rows share the same few
    // check lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        c.check(app::parseOptions(c.args));
    }
}

struct BadCase {
    std::vector<std::string> args;
    const char* message; // part of the error
};

// The rows cover unknown arguments, missing values, values out of range or malformed, and options
// that do not go together. Each list should hold a single mistake: the row with frame "0" also
// passes --screenshot, so that the missing file name cannot be the error reported. Asking for help
// does not excuse an unknown argument.
TEST(OptionsTest, BadArgumentsAreNamed) {
    const BadCase cases[] = {
        {{"--headless", "--jump"}, "unknown argument '--jump'"},
        {{"headless"}, "unknown argument 'headless'"},
        {{"--headless", "--frames"}, "option --frames needs a value"},
        {{"--headless", "--frames", "-1"}, "bad value '-1' for --frames"},
        {{"--headless", "--frames", "12x"}, "bad value '12x' for --frames"},
        {{"--headless", "--fps", "0"}, "bad value '0' for --fps"},
        {{"--headless", "--seed", "one"}, "bad value 'one' for --seed"},
        {{"--headless", "--size", "1280"}, "bad value '1280' for --size"},
        {{"--headless", "--size", "0x720"}, "bad value '0x720' for --size"},
        {{"--headless", "--size", "1280x"}, "bad value '1280x' for --size"},
        {{"--headless", "--set", "novalue"}, "bad value 'novalue' for --set"},
        {{"--headless", "--set", "=1"}, "bad value '=1' for --set"},
        {{"--headless", "--scene", ""}, "--scene needs"},
        {{"--help", "--bogus"}, "unknown argument '--bogus'"},
        {{"--headless", "--screenshot-frame", "0", "--screenshot", "a.png"}, "bad value '0' for --screenshot-frame"},
        {{"--headless", "--screenshot-frame", "5"}, "--screenshot-frame needs --screenshot"},
        {{"--headless", "--screenshot", ""}, "--screenshot needs a file name"},
        {{"--headless", "--fullscreen"}, "--fullscreen needs the window"},
        {{"--render"}, "--render is for --headless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        try {
            app::parseOptions(c.args);
            // Reached only when parsing did not throw. The failure is not fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const app::UsageError& e) {
            // Matching a part leaves the rest of the wording free to change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(OptionsTest, ModesWithoutAGameGiveTheirOutputAndExitCode) {
    struct Case {
        Options::Mode mode;
        int exitCode;
        const char* out;
        const char* err;
    };
    // The version text is joined from adjacent literals, so ARCHERY_VERSION must be a string
    // literal. For help, a mention of --headless is enough.
    const Case cases[] = {
        {Options::Mode::Version, 0, "archery " ARCHERY_VERSION "\n", ""},
        {Options::Mode::Help, 0, "--headless", ""},
    };
    for (const auto& c : cases) {
        Options o;
        o.mode = c.mode;
        std::ostringstream out, err;
        EXPECT_EQ(app::run(o, out, err), c.exitCode);
        EXPECT_NE(out.str().find(c.out), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
        if (!*c.out) {
            EXPECT_EQ(out.str(), "");
        }
    }
}

} // namespace
