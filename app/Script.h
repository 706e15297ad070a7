// SPDX-License-Identifier: MIT
// Headless scripts: one timed event a line ("FRAME VERB ARGS..."), parsed up front so a bad
// line stops the run before it starts, with the file and line in the message.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/PadInput.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace app {

// A bad script line or an unreadable script: "NAME:LINE: what is wrong".
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Mouse, touch or back-key input. With `world` the position is in world units and becomes
// screen pixels through the main camera when the event is applied.
struct InputAction {
    eng::InputEvent event;
    bool world = false;
};
// Press and release on the named object (mouse, or touch on a touch platform).
struct ClickAction {
    std::string name;
};
struct AppAction {
    eng::AppEvent event;
};
struct NetAction {
    bool online;
};
struct SettingAction {
    std::string key;
    int value;
};
struct DumpAction {
    std::vector<std::string> names;
};
// A registration token or a push message, handed to the push layer for that frame.
struct PushTokenAction {
    std::string token;
};
struct PushMessageAction {
    std::string from;                                      // empty: the message names no sender
    std::vector<std::pair<std::string, std::string>> data; // in the line's order
};
// A gamepad's button, axis, or its coming and going, as the window would see it.
struct PadScriptAction {
    enum class What { Button, Axis, Added, Removed } what = What::Added;
    PadButton button = PadButton::A;
    bool down = false;
    PadAxis axis = PadAxis::LeftX;
    float value = 0;
};
// That frame lasts this long (a recorded window frame's real step).
struct StepAction {
    float seconds;
};
// Nothing happens: the run lasts at least to this frame (a recording's end).
struct EndAction {};
using Action = std::variant<InputAction, ClickAction, AppAction, NetAction, SettingAction, DumpAction, PushTokenAction,
                            PushMessageAction, PadScriptAction, StepAction, EndAction>;

struct ScriptEvent {
    std::uint64_t frame = 0; // applied just before this frame runs (the first frame is 1)
    int line = 0;
    Action action;
};

struct Script {
    std::string name;                // for messages: the file as given
    std::vector<ScriptEvent> events; // in file order, frames non-decreasing
    // A recording's own start: the seed, screen size and start scene it was played with
    // (lines "1 seed N", "1 screen W H", "1 scene INDEX|NAME"), which win over the command line's.
    std::optional<std::uint64_t> seed;
    std::optional<std::pair<int, int>> screen;
    std::optional<std::string> scene;

    // The last frame the script acts in (a click's release is one frame after its press).
    std::uint64_t lastFrame() const;
};

// Throws ScriptError on the first bad line.
Script parseScript(std::istream& in, const std::string& name);
Script loadScript(const std::string& path);

} // namespace app
