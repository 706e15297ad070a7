// SPDX-License-Identifier: MIT
#include "app/Options.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "app/Parse.h"

namespace app {

namespace {

// Turns the argument list into one Options value. parseOptions walks it from left to right:
// readFlag takes the arguments that stand alone, and valueReaders maps the others to a small
// function that is handed the next argument as its value. Both write straight into the same
// Options and Flags, and settleMode runs last, because the mode and the clashes between options
// depend on the whole line. A bad argument throws UsageError, so the caller gets a finished
// Options or none. usageText is text kept by hand beside these tables, so a change to an option
// has to be made in both.
std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Both bounds are inclusive. Callers name T outright, since a literal 0 beside a 64-bit limit
// would leave it ambiguous. With an unsigned T a minus sign does not parse, so "--frames -1" is
// refused and does not wrap to a huge count.
template <class T>
T integerValue(const std::string& option, const std::string& text, T min, T max) {
    const auto value = parseInteger<T>(text);
    // The empty result is tested first, so *value is read only when there is one. For --fps the
    // range is 1 to 1000: "1000" passes, "0" and "60x" both end here.
    if (!value || *value < min || *value > max)
        throw UsageError("bad value " + quoted(text) + " for " + option + " (a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max) + ")");
    return *value;
}

void readSize(const std::string& text, Options& options) {
    // Splits at the first 'x': in "1280x720" it is at 4, so the width is characters 0 to 3 and the
    // height starts at 5. A second 'x' stays in the height's text, where parseInteger refuses it.
    const std::size_t x = text.find('x');
    const auto w = x == std::string::npos ? std::nullopt : parseInteger<int>(std::string_view(text).substr(0, x));
    // The npos test matters here: npos + 1 wraps to 0, and a plain "720" would then be read whole
    // as the height.
    const auto h = x == std::string::npos ? std::nullopt : parseInteger<int>(std::string_view(text).substr(x + 1));
    // A recording writes this size back as a "screen" line, and startLine in Script.cpp accepts 1
    // to 16384 as well. Raise only this limit and larger recordings can no longer be replayed.
    constexpr int kMaxSide = 16384;
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide)
        throw UsageError("bad value " + quoted(text) + " for --size (WIDTHxHEIGHT in pixels, e.g. 1280x720)");
    options.width = *w;
    options.height = *h;
}

void readSetting(const std::string& text, Options& options) {
    // Only the first '=' separates, so "a=b=c" sets a to "b=c".
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError("bad value " + quoted(text) + " for --set (KEY=VALUE)");
    // The value may be empty: for "a=" the second substr starts exactly at the end of the text,
    // which is allowed and gives an empty string.
    options.settings[text.substr(0, eq)] = text.substr(eq + 1);
}

// What the command line said beside the options' own values.
struct Flags {
    // Kept apart from Options because only settleMode needs them. sceneGiven tells an explicit
    // "--scene 1" from the default scene, which is also "1" and could not be told apart by its
    // value.
    bool help = false, version = false, headless = false, sceneGiven = false, postReminder = false;
};

// An option that stands alone; false when arg is none.
bool readFlag(const std::string& arg, Options& options, Flags& flags) {
    // Each branch only sets a bool to true, so repeating a flag changes nothing and the order of
    // flags does not matter.
    if (arg == "--help" || arg == "-h")
        flags.help = true;
    else if (arg == "--version")
        flags.version = true;
    else if (arg == "--headless")
        flags.headless = true;
    else if (arg == "--post-reminder")
        flags.postReminder = true;
    else if (arg == "--touch")
        options.touch = true;
    else if (arg == "--fullscreen")
        options.fullscreen = true;
    else if (arg == "--render")
        options.render = true;
    else if (arg == "--verbose")
        options.verbose = true;
    else
        return false;
    // True means the argument is used up and nothing after it was touched; on false the caller
    // looks for it among the options with a value.
    return true;
}

// The options that take a value, and what each does with it.
using ValueReader = void (*)(const std::string& arg, const std::string& value, Options& options, Flags& flags);
// The table is built once, on the first call. Its string_view keys point at string literals, which
// live as long as the program, so a key made from a temporary string must not be added. The
// lambdas capture nothing, which is what lets them convert to the plain function pointer
// ValueReader.
const std::map<std::string_view, ValueReader>& valueReaders() {
    static const std::map<std::string_view, ValueReader> readers = {
        {"--frames", [](const std::string& arg, const std::string& v, Options& o,
                        Flags&) { o.frames = integerValue<std::uint64_t>(arg, v, 0, kMaxFrames); }},
        {"--script", [](const std::string&, const std::string& v, Options& o, Flags&) { o.scriptPath = v; }},
        {"--trace", [](const std::string&, const std::string& v, Options& o, Flags&) { o.tracePath = v; }},
        {"--record",
         [](const std::string&, const std::string& v, Options& o, Flags&) {
             // parseOptions only checks that a next argument exists; it can still be empty, as in
             // --record "", and that case is caught here.
             if (v.empty()) throw UsageError("option --record needs a file name");
             o.recordPath = v;
         }},
        {"--data-dir",
         [](const std::string&, const std::string& v, Options& o, Flags&) {
             if (v.empty()) throw UsageError("option --data-dir needs a directory");
             o.dataDir = v;
         }},
        {"--size", [](const std::string&, const std::string& v, Options& o, Flags&) { readSize(v, o); }},
        {"--scene",
         [](const std::string&, const std::string& v, Options& o, Flags& f) {
             if (v.empty()) throw UsageError("option --scene needs a build index or a name");
             // The scene and sceneGiven have to be set together: without the flag, settleMode
             // would replace the player's choice with "0" in window mode.
             o.scene = v;
             f.sceneGiven = true;
         }},
        {"--seed", [](const std::string& arg, const std::string& v, Options& o,
                      Flags&) { o.seed = integerValue<std::uint64_t>(arg, v, 0, UINT64_MAX); }},
        {"--fps", [](const std::string& arg, const std::string& v, Options& o,
                     Flags&) { o.fps = integerValue<int>(arg, v, 1, 1000); }},
        {"--set", [](const std::string&, const std::string& v, Options& o, Flags&) { readSetting(v, o); }},
        {"--screenshot",
         [](const std::string&, const std::string& v, Options& o, Flags&) {
             if (v.empty()) throw UsageError("option --screenshot needs a file name");
             o.screenshotPath = v;
         }},
        {"--screenshot-frame", [](const std::string& arg, const std::string& v, Options& o,
                                  Flags&) { o.screenshotFrame = integerValue<std::uint64_t>(arg, v, 1, kMaxFrames); }},
    };
    return readers;
}

// The mode the flags ask for, and the options that do not go with it.
void settleMode(Options& options, const Flags& flags) {
    // The first match wins, from help down to headless, so "--headless --version" prints the
    // version. Window is what remains when no flag chose a mode.
    options.mode = flags.help           ? Options::Mode::Help
                   : flags.version      ? Options::Mode::Version
                   : flags.postReminder ? Options::Mode::PostReminder
                   : flags.headless     ? Options::Mode::Headless
                                        : Options::Mode::Window;
    // The clash is judged on the settled mode and not on the raw flags, so --fullscreen beside
    // --headless and --help does not trip this test.
    if (options.mode == Options::Mode::Headless && options.fullscreen)
        throw UsageError("option --fullscreen needs the window (leave out --headless)");
    if (options.mode == Options::Mode::Window && options.render)
        throw UsageError("option --render is for --headless runs (the window always draws)");
    // Tests whether the optionals are set, not their values. Since this runs after the whole line
    // was read, --screenshot may come before or after --screenshot-frame.
    if (options.screenshotFrame && !options.screenshotPath)
        throw UsageError("option --screenshot-frame needs --screenshot FILE");
    // A player starts at the start page; headless runs, mostly whole games, in the game.
    if (!flags.sceneGiven && options.mode == Options::Mode::Window) options.scene = "0";
}

} // namespace

// A single-valued option given twice keeps its last value: "--fps 30 --fps 50" runs with 50.
Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    Flags flags;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (readFlag(arg, options, flags)) continue;
        const auto reader = valueReaders().find(arg);
        // A stray word ends here too: in "--touch 1" the flag takes no value, so "1" is looked up
        // as an option and refused.
        if (reader == valueReaders().end()) throw UsageError("unknown argument " + quoted(arg));
        if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
        // The ++i steps over the value, so it is never read as an option itself: "--script
        // --touch" takes "--touch" as the script's path. The bounds test above has to come first,
        // or args[++i] could read past the end.
        reader->second(arg, args[++i], options, flags);
    }
    settleMode(options, flags);
    return options;
}

// The defaults quoted here (1280x720, seed 1, 60 frames per second) repeat the initialisers in
// Options.h by hand; change them together.
std::string usageText() {
    return "usage: archery [options]              play in a window\n"
           "       archery --headless [options]   play without a window, on a virtual clock\n"
           "       archery --post-reminder [--data-dir DIR]  post the reminder notification and exit\n"
           "       archery --help | --version\n"
           "\n"
           "  --frames N          run N frames (default: headless until the script ends, at least 1;\n"
           "                      the window until it is closed)\n"
           "  --script FILE       input events, one a line: FRAME VERB ARGS...\n"
           "  --trace FILE|-      write log lines, scene loads and state as JSON lines ('-': stdout)\n"
           "  --record FILE       write the run down as a script that replays it (window or headless)\n"
           "  --data-dir DIR      where the settings store lives (default: the player's data directory)\n"
           "  --size WxH          window or screen size in pixels (default 1280x720)\n"
           "  --fullscreen        start the window fullscreen (F11 or Alt+Enter switches)\n"
           "  --verbose           the window prints every log line (else warnings and errors only)\n"
           "  --scene INDEX|NAME  the scene to start in (default: 0, the start page, in the window;\n"
           "                      1, the game, headless)\n"
           "  --seed N            seed of the game's random source (default 1)\n"
           "  --fps N             headless frames per virtual second (default 60)\n"
           "  --touch             play as on a touch screen (in the window the mouse acts as a finger)\n"
           "  --set KEY=VALUE     a run setting (repeatable)\n"
           "  --render            headless: draw every frame offscreen, as the window would\n"
           "  --screenshot FILE   save a PNG of frame N (see --screenshot-frame); headless needs no display\n"
           "  --screenshot-frame N  the frame to save (default: the run's last frame)\n"
           "\n"
           "In the window: Escape is the back key, F11 or Alt+Enter toggles fullscreen. A run with\n"
           "--frames, --script or --screenshot ends where the same headless run would.\n"
           "\n"
           "Script verbs (X Y are screen pixels from the bottom-left; 'world X Y' are world units):\n"
           "  mouse down|up|move [world] X Y\n"
           "  touch|touch2 began|moved|stationary|ended|cancelled [world] X Y\n"
           "  key down|up back|up|down|left|right|w|s|space|return|tab|a..z|0..9\n"
           "  pad button down|up a|b|start|dpup|dpdown|dpleft|dpright\n"
           "  pad axis leftx|lefty|triggerright VALUE   (-1..1; the trigger 0..1)\n"
           "  pad added|removed\n"
           "  dt SECONDS            that frame's step (a recorded window frame)\n"
           "  end                   nothing: the run lasts at least to this frame\n"
           "  seed N, screen W H    in frame 1: the seed and screen size a recording started with\n"
           "  click NAME            press and release on a UI element (or object) by name\n"
           "  app pause|resume|focus|blur\n"
           "  net online|offline\n"
           "  settings set KEY VALUE\n"
           "  dump [NAME...]        write the state (and the named objects) after the frame\n"
           "Lines starting with # and blank lines are ignored; frames count from 1 and never go down.\n"
           "\n"
           "Exit status: 0 when the run ends, 2 for a bad argument, script line or output file,\n"
           "1 when the game or its window fails, 128 + N after signal N.\n";
}

} // namespace app
