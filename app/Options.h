// SPDX-License-Identifier: MIT
// The command line of the archery executable: what to run (help, version, the game in a window
// or headless) and how (frames, script, trace, data directory, screen, scene, seed, frame rate,
// settings, screenshots).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/RunSettings.h"

namespace app {

// The longest run --frames, --screenshot-frame and a script's frames may ask for: frame
// arithmetic stays far from wrapping.
inline constexpr std::uint64_t kMaxFrames = 100'000'000'000ULL;

// Settings fixed for one run (--set KEY=VALUE, and the runner's own such as "net.reachable")
// that features read by key; keys nothing reads yet are kept all the same.
using RunSettings = eng::RunSettings;

// A bad command line; the message names the argument.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    // PostReminder: post the stored reminder notification and exit (the reminder's timer runs it).
    enum class Mode { Window, Headless, Help, Version, PostReminder };
    Mode mode = Mode::Window;

    std::uint64_t frames = 0; // at least this many frames, beyond the script's last
    std::optional<std::string> scriptPath;
    std::optional<std::string> tracePath;  // "-" is standard output
    std::optional<std::string> recordPath; // the run written down as a replayable script
    std::optional<std::string> dataDir;    // none: the player's default data directory
    int width = 1280;
    int height = 720;
    std::string scene = "1"; // build index (digits) or scene name (the window starts at 0)
    std::uint64_t seed = 1;
    int fps = 60;
    bool touch = false;
    RunSettings settings;
    bool fullscreen = false;                      // the window starts fullscreen on its display
    bool verbose = false;                         // the window prints every log line, not only warnings and errors
    bool render = false;                          // headless: draw every frame into an offscreen picture
    std::optional<std::string> screenshotPath;    // a PNG of the frame below
    std::optional<std::uint64_t> screenshotFrame; // none: the run's last frame
};

// Reads the arguments after the program name; throws UsageError on the first bad one.
// --help and --version win over everything else given with them.
Options parseOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string usageText();

} // namespace app
