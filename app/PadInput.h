// SPDX-License-Identifier: MIT
// What a gamepad's buttons and axes mean to the game, the same for a real pad in the window
// and a scripted one: A draws and shoots like Space (and presses the focused button in a
// menu), B is the back key, the D-pad's up and down and the left stick aim like the arrow
// keys, the right trigger draws as far as it is pressed, Start pauses.
#pragma once

#include <vector>

#include "engine/core/Input.h"

namespace app {

enum class PadButton { A, B, Start, DpUp, DpDown, DpLeft, DpRight };
enum class PadAxis { LeftX, LeftY, TriggerRight };

struct PadAction {
    std::vector<eng::InputEvent> input;
    bool togglePause = false; // Start: the player's own pause, as the P key
};

class PadInput {
public:
    PadAction button(PadButton button, bool down);
    // value: -1..1 for a stick (negative is up or left), 0..1 for a trigger.
    PadAction axis(PadAxis axis, float value);
    // The pad is gone: everything it held is let go.
    PadAction removed();

private:
    static eng::InputEvent key(eng::Key key, bool down);
    bool stickUp_ = false, stickDown_ = false;
    bool aHeld_ = false, bHeld_ = false, dpUp_ = false, dpDown_ = false, dpLeft_ = false, dpRight_ = false;
    float trigger_ = 0;
};

} // namespace app
