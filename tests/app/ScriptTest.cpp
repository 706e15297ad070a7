// SPDX-License-Identifier: MIT
// Script lines: every verb reads into its action, comments and blank lines are skipped, and
// a bad line stops parsing with the file, line number and what is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/Script.h"

namespace {

using Kind = eng::InputEvent::Kind;
using Phase = eng::TouchPhase;

// The fixed name "s.txt" stands in for a file path, which is why the expected messages of the bad
// lines below start with it. Taking a std::string rather than a C string lets a NUL byte inside
// the text reach the parser.
app::Script parse(const std::string& text) {
    std::istringstream in(text);
    return app::parseScript(in, "s.txt");
}

// Gives the script's single action as a T. The size check only records a failure and goes on, so
// an empty script is stopped by at(0), which throws, and an action of another type by the throw
// below; either way the test fails instead of reading through a null pointer. The reference points
// into s, so the script has to outlive it.
template <class T>
const T& only(const app::Script& s) {
    EXPECT_EQ(s.events.size(), 1u);
    const T* a = std::get_if<T>(&s.events.at(0).action);
    if (!a) throw std::runtime_error("wrong action type");
    return *a;
}

// Phase and finger are compared for touches alone, so mouse cases leave both at their defaults. A
// touch case that names no finger expects finger 0.
void expectInput(const app::Script& s, Kind kind, float x, float y, bool world, Phase phase = Phase::Began,
                 int finger = 0) {
    const auto& a = only<app::InputAction>(s);
    EXPECT_EQ(a.event.kind, kind);
    EXPECT_FLOAT_EQ(a.event.position.x, x);
    EXPECT_FLOAT_EQ(a.event.position.y, y);
    EXPECT_EQ(a.world, world);
    if (kind == Kind::Touch) {
        EXPECT_EQ(a.event.phase, phase);
        EXPECT_EQ(a.event.fingerId, finger);
    }
}

// The check takes the whole script, not an action, because each verb ends in a different action
// type; the lambda picks that type through only<T>().
struct VerbCase {
    const char* line;
    std::function<void(const app::Script&)> check;
};

// Each line is written for frame 3 and stands alone in its script, so the loop can check frame,
// line and event count once for all verbs and leave just the action to the lambda. Finger numbers
// in a script count from 1 and in the event from 0: "touch2" gives fingerId 1, plain "touch" gives
// 0.
TEST(ScriptTest, EveryVerbReadsIntoItsAction) {
    const VerbCase cases[] = {
        {"3 mouse down 10 20", [](auto& s) { expectInput(s, Kind::MouseDown, 10, 20, false); }},
        {"3 mouse up -1.5 2e1", [](auto& s) { expectInput(s, Kind::MouseUp, -1.5f, 20, false); }},
        {"3 mouse move world -6.7 -1.5", [](auto& s) { expectInput(s, Kind::MouseMove, -6.7f, -1.5f, true); }},
        {"3 touch began 1 2", [](auto& s) { expectInput(s, Kind::Touch, 1, 2, false, Phase::Began); }},
        {"3 touch moved world 1 2", [](auto& s) { expectInput(s, Kind::Touch, 1, 2, true, Phase::Moved); }},
        {"3 touch stationary 1 2", [](auto& s) { expectInput(s, Kind::Touch, 1, 2, false, Phase::Stationary); }},
        {"3 touch ended 1 2", [](auto& s) { expectInput(s, Kind::Touch, 1, 2, false, Phase::Ended); }},
        {"3 touch2 cancelled 5 6", [](auto& s) { expectInput(s, Kind::Touch, 5, 6, false, Phase::Cancelled, 1); }},
        {"3 key down back", [](auto& s) { EXPECT_EQ(only<app::InputAction>(s).event.kind, Kind::BackDown); }},
        {"3 key up back", [](auto& s) { EXPECT_EQ(only<app::InputAction>(s).event.kind, Kind::BackUp); }},
        {"3 pad axis triggerright 0.75",
         [](auto& s) {
             const auto& a = only<app::PadScriptAction>(s);
             EXPECT_EQ(a.what, app::PadScriptAction::What::Axis);
             EXPECT_EQ(a.axis, app::PadAxis::TriggerRight);
             EXPECT_FLOAT_EQ(a.value, 0.75f);
         }},
        {"3 pad button up dpdown",
         [](auto& s) {
             const auto& a = only<app::PadScriptAction>(s);
             EXPECT_EQ(a.button, app::PadButton::DpDown);
             EXPECT_FALSE(a.down);
         }},
        {"3 dt 0.0213", [](auto& s) { EXPECT_FLOAT_EQ(only<app::StepAction>(s).seconds, 0.0213f); }},
        {"3 end", [](auto& s) { only<app::EndAction>(s); }},
        {"3 pad removed",
         [](auto& s) { EXPECT_EQ(only<app::PadScriptAction>(s).what, app::PadScriptAction::What::Removed); }},
        {"3 key down space",
         [](auto& s) {
             // Unlike "back", which has the kinds BackDown and BackUp of its own, other keys share
             // KeyDown and KeyUp, so the key itself has to be checked too.
             EXPECT_EQ(only<app::InputAction>(s).event.kind, Kind::KeyDown);
             EXPECT_EQ(only<app::InputAction>(s).event.key, eng::Key::Space);
         }},
        {"3 key up return",
         [](auto& s) {
             EXPECT_EQ(only<app::InputAction>(s).event.kind, Kind::KeyUp);
             EXPECT_EQ(only<app::InputAction>(s).event.key, eng::Key::Return);
         }},
        {"3 click RetryButton", [](auto& s) { EXPECT_EQ(only<app::ClickAction>(s).name, "RetryButton"); }},
        {"3 app pause", [](auto& s) { EXPECT_EQ(only<app::AppAction>(s).event, eng::AppEvent::Pause); }},
        {"3 app resume", [](auto& s) { EXPECT_EQ(only<app::AppAction>(s).event, eng::AppEvent::Resume); }},
        {"3 app focus", [](auto& s) { EXPECT_EQ(only<app::AppAction>(s).event, eng::AppEvent::Focus); }},
        {"3 app blur", [](auto& s) { EXPECT_EQ(only<app::AppAction>(s).event, eng::AppEvent::Blur); }},
        {"3 net online", [](auto& s) { EXPECT_TRUE(only<app::NetAction>(s).online); }},
        {"3 net offline", [](auto& s) { EXPECT_FALSE(only<app::NetAction>(s).online); }},
        {"3 settings set Volume -4",
         [](auto& s) {
             EXPECT_EQ(only<app::SettingAction>(s).key, "Volume");
             EXPECT_EQ(only<app::SettingAction>(s).value, -4);
         }},
        {"3 dump", [](auto& s) { EXPECT_TRUE(only<app::DumpAction>(s).names.empty()); }},
        {"3 dump Bow Arrow # two",
         [](auto& s) {
             // The extra parentheses keep the macro from taking the comma between the names as the
             // start of another argument. The trailing "# two" must not show up as names.
             EXPECT_EQ(only<app::DumpAction>(s).names, (std::vector<std::string>{"Bow", "Arrow"}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const app::Script s = parse(c.line);
        // This has to be an ASSERT: it leaves the test before events[0] is indexed on an empty
        // script. It also ends the cases that follow.
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].frame, 3u);
        EXPECT_EQ(s.events[0].line, 1);
        c.check(s);
    }
}

TEST(ScriptTest, CommentsAndBlankLinesAreSkippedAndLinesKeepTheirNumbers) {
    const app::Script s =
        parse("# a demo\n\n   \n1 mouse down 1 1  # press\n\t# indented note\n1 dump\n4 click Play\n");
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].line, 4);
    EXPECT_EQ(s.events[1].line, 6);
    EXPECT_EQ(s.events[2].line, 7);
    EXPECT_EQ(s.events[2].frame, 4u);
    // A click releases a frame after its press, so the script runs one frame longer.
    EXPECT_EQ(s.lastFrame(), 5u);
    // Two events may share a frame, and neither of these needs a frame after its own, so the run
    // ends at 2. A script without events ends at 0.
    EXPECT_EQ(parse("2 dump\n2 mouse up 0 0\n").lastFrame(), 2u);
    EXPECT_EQ(parse("# nothing\n").lastFrame(), 0u);
}

TEST(ScriptTest, BadLinesNameFileLineAndProblem) {
    using namespace std::string_view_literals;
    // The texts are string views so that the case with a NUL can carry its full length through the
    // sv suffix; a plain literal would be measured up to the NUL. The two huge frames differ by
    // one: 18446744073709551615 is the largest 64-bit value, so it is read and then found too
    // large, while the next number does not fit and is a bad frame.
    const std::pair<std::string_view, const char*> cases[] = {
        {"1 dump\n\n3 jump 1 2\n", "s.txt:3: unknown verb 'jump'"},
        {"x mouse down 1 2\n", "s.txt:1: bad frame 'x'"},
        {"0 mouse down 1 2\n", "s.txt:1: bad frame '0'"},
        {"-2 dump\n", "s.txt:1: bad frame '-2'"},
        {"5 dump\n4 dump\n", "s.txt:2: frame 4 comes before frame 5"},
        {"7\n", "s.txt:1: missing verb"},
        {"1 mouse down 1\n", "s.txt:1: missing y"},
        {"1 mouse down one 2\n", "s.txt:1: bad number 'one' for x"},
        {"1 mouse down world nan 2\n", "s.txt:1: bad number 'nan' for x"},
        {"1 mouse press 1 2\n", "s.txt:1: unknown mouse action 'press' (down|up|move)"},
        {"1 mouse down 1 2 3\n", "s.txt:1: unexpected '3'"},
        {"1 touch tap 1 2\n", "s.txt:1: unknown touch phase 'tap'"},
        {"1 key down enter\n", "s.txt:1: unknown key 'enter'"},
        {"1 click\n", "s.txt:1: missing object name"},
        {"1 click A B\n", "s.txt:1: unexpected 'B'"},
        {"1 app sleep\n", "s.txt:1: unknown app event 'sleep'"},
        {"1 net maybe\n", "s.txt:1: unknown net state 'maybe'"},
        {"1 settings get Volume\n", "s.txt:1: unknown settings action 'get'"},
        {"1 settings set Volume loud\n", "s.txt:1: bad integer 'loud' for value"},
        {"1 settings set Volume 99999999999\n", "s.txt:1: bad integer '99999999999'"},
        {"1 pad button down x\n", "s.txt:1: unknown pad button 'x'"},
        {"1 dt 1.5\n", "s.txt:1: bad step '1.5' (seconds, 0..1)"},
        {"2 seed 7\n", "s.txt:1: 'seed' belongs in frame 1"},
        {"1 seed 7\n1 seed 8\n", "s.txt:2: a second seed"},
        {"1 screen 0 720\n", "s.txt:1: bad screen size '0 720'"},
        {"1 pad axis triggerright -0.1\n", "s.txt:1: bad value '-0.1' for the axis (0..1)"},
        {"1 pad axis lefty 1.01\n", "s.txt:1: bad value '1.01' for the axis (-1..1)"},
        {"1 pad wiggle\n", "s.txt:1: unknown pad event 'wiggle'"},
        // Places and frames from outside are bounded, on both sides of their edge.
        {"1 mouse down 1000000.5 2\n", "s.txt:1: '1000000.5' for x is beyond +-1000000"},
        {"1 touch began world 1 -3.4e38\n", "s.txt:1: '-3.4e38' for y is beyond +-1000000"},
        {"100000000001 dump\n", "s.txt:1: frame 100000000001 is beyond the longest run, 100000000000 frames"},
        {"18446744073709551615 dump\n", "s.txt:1: frame 18446744073709551615 is beyond the longest run"},
        {"18446744073709551616 dump\n", "s.txt:1: bad frame '18446744073709551616'"},
        // Bytes a terminal would act on are written out; a NUL does not cut the message short.
        {"1 mouse down 1 2\0junk\n"sv, "s.txt:1: bad number '2\\x00junk' for y"},
        {"1 \x1b[2J\n", "s.txt:1: unknown verb '\\x1b[2J'"},
    };
    for (const auto& [literal, message] : cases) {
        const std::string text(literal); // a NUL inside a line is part of it
        SCOPED_TRACE(text);
        try {
            // Reaching the line after this means that the bad text was accepted. An exception
            // other than ScriptError is not caught here and ends the whole test.
            parse(text);
            ADD_FAILURE() << "accepted";
        } catch (const app::ScriptError& e) {
            // rfind from position 0 can match only at the start, so this is a prefix test. A case
            // may leave out the end of a message, as the frame 18446744073709551615 one does with
            // the limit.
            EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << e.what();
        }
    }
}

TEST(ScriptTest, BoundedNumbersAreTakenUpToTheirEdgeAndTinyOnesAsTheNearestFloat) {
    expectInput(parse("1 mouse down 1000000 -1000000\n"), Kind::MouseDown, 1e6f, -1e6f, false);
    // Both are too small for a float, whose smallest step above zero is about 1.4e-45, and -1e-400
    // is too small even for a double. They must come out as zero rather than be refused; a
    // negative zero compares equal here.
    expectInput(parse("1 mouse down 1e-46 -1e-400\n"), Kind::MouseDown, 0, 0, false);
    // 1e-40 is below the smallest normal float, about 1.2e-38, yet tens of thousands of denormal
    // steps from zero, so a result flushed to zero would fail the comparison.
    expectInput(parse("1 mouse down 1e-40 2\n"), Kind::MouseDown, 1e-40f, 2, false); // a denormal
    // The longest run does not fit 32 bits, so this also shows that the frame is kept whole.
    EXPECT_EQ(parse("100000000000 dump\n").lastFrame(), 100'000'000'000u);
}

// Seed, screen and scene land in fields of the script itself. Of the five lines only the press and
// the end become events, and the end's frame 9 gives the last frame.
TEST(ScriptTest, ARecordingsStartLinesSetTheRunUp) {
    const app::Script s = parse("1 seed 42\n1 screen 800 600\n1 scene Game\n1 mouse down 1 2\n9 end\n");
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.screen, (std::pair{800, 600}));
    EXPECT_EQ(s.scene, "Game");
    EXPECT_EQ(s.events.size(), 2u) << "start lines are no events";
    EXPECT_EQ(s.lastFrame(), 9u);
}

// The error must have the same type as a parse error; an exception of an unrelated type fails the
// test as well.
TEST(ScriptTest, AMissingFileIsAnError) {
    EXPECT_THROW(app::loadScript("/nonexistent/dir/script.txt"), app::ScriptError);
}

} // namespace
