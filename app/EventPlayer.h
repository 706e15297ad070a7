// SPDX-License-Identifier: MIT
// The script's events played into the engine, frame by frame, as the window would hand over a
// player's: input, clicks on named objects, app events, settings, pads and push messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/PadInput.h"
#include "app/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace app {

class Recorder;

// Applies one frame's script events to the engine, and carries click releases to the next frame.
class EventPlayer {
public:
    EventPlayer(eng::Engine& engine, const Script& script) : engine_(engine), script_(script) {}

    struct Due {
        std::vector<std::vector<std::string>> dumps; // the names lists of the frame's dumps
        std::optional<float> step;                   // the frame's own step, when recorded
    };
    // Queues everything due before `frame` runs.
    Due apply(std::uint64_t frame);

    Recorder* recorder = nullptr; // told of the settings the script changes

private:
    void pushMessage(const PushMessageAction& a);
    // A scripted pad goes through the same mapping as a real one in the window.
    void pad(const PadScriptAction& a);
    std::string where(const ScriptEvent& event) const;
    void input(const ScriptEvent& event, const InputAction& a);
    void click(const ScriptEvent& event, const ClickAction& a);

    eng::Engine& engine_;
    PadInput pad_;
    bool padPaused_ = false; // a scripted pad's Start toggles the pause
    const Script& script_;
    std::size_t next_ = 0;
    std::vector<eng::InputEvent> releases_;
};

} // namespace app
