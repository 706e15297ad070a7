// SPDX-License-Identifier: MIT
#include "app/PadInput.h"

#include <algorithm>

namespace app {

namespace {

// How far the stick must lean to count as a press of the arrow key.
constexpr float kStickPress = 0.5f;

} // namespace

// Sets fromPad, which Recorder reads to write the event as a pad button and not as a key.
eng::InputEvent PadInput::key(eng::Key key, bool down) {
    eng::InputEvent e;
    e.kind = down ? eng::InputEvent::Kind::KeyDown : eng::InputEvent::Kind::KeyUp;
    e.key = key;
    e.fromPad = true;
    return e;
}

// Turns the button's state into events on change only. The event is built before edge looks at the
// held flag, and is dropped when nothing changed.
PadAction PadInput::button(PadButton button, bool down) {
    PadAction a;
    const auto edge = [&](bool& held, eng::InputEvent event) {
        if (held == down) return; // a press repeated, or a release of nothing held
        held = down;
        a.input.push_back(event);
    };
    switch (button) {
    case PadButton::A: edge(aHeld_, key(eng::Key::Space, down)); break;
    case PadButton::B: {
        eng::InputEvent e;
        e.kind = down ? eng::InputEvent::Kind::BackDown : eng::InputEvent::Kind::BackUp;
        e.fromPad = true;
        edge(bHeld_, e);
        break;
    }
    // Start keeps no held flag: each press asks for the toggle and a release asks for nothing. So
    // removed() has no need to let it go.
    case PadButton::Start: a.togglePause = down; break;
    case PadButton::DpUp: edge(dpUp_, key(eng::Key::Up, down)); break;
    case PadButton::DpDown: edge(dpDown_, key(eng::Key::Down, down)); break;
    case PadButton::DpLeft: edge(dpLeft_, key(eng::Key::Left, down)); break;
    case PadButton::DpRight: edge(dpRight_, key(eng::Key::Right, down)); break;
    }
    return a;
}

PadAction PadInput::axis(PadAxis axis, float value) {
    PadAction a;
    switch (axis) {
    case PadAxis::LeftX: break;
    case PadAxis::LeftY: {
        // The threshold itself counts: -0.5 is up, 0.5 is down, and -0.49 is neither.
        const bool up = value <= -kStickPress, down = value >= kStickPress;
        // Releases go out before presses. A stick that jumps from -0.8 to 0.8 in one report gives
        // Up released, then Down pressed, so the stick never holds both.
        if (stickUp_ && !up) a.input.push_back(key(eng::Key::Up, false));
        if (stickDown_ && !down) a.input.push_back(key(eng::Key::Down, false));
        if (!stickUp_ && up) a.input.push_back(key(eng::Key::Up, true));
        if (!stickDown_ && down) a.input.push_back(key(eng::Key::Down, true));
        stickUp_ = up;
        stickDown_ = down;
        break;
    }
    case PadAxis::TriggerRight: {
        const float pressed = std::clamp(value, 0.0f, 1.0f);
        // trigger_ is the clamped value last sent, so a report of 1.2 after 1.0 adds no event.
        if (pressed == trigger_) break;
        trigger_ = pressed;
        eng::InputEvent e;
        e.kind = eng::InputEvent::Kind::PadTrigger;
        e.value = pressed;
        a.input.push_back(e);
        break;
    }
    }
    return a;
}

PadAction PadInput::removed() {
    PadAction a;
    // Goes through button() so that only what is held yields a release and the flags are cleared;
    // a second call returns nothing.
    for (PadButton b :
         {PadButton::A, PadButton::B, PadButton::DpUp, PadButton::DpDown, PadButton::DpLeft, PadButton::DpRight}) {
        PadAction up = button(b, false);
        a.input.insert(a.input.end(), up.input.begin(), up.input.end());
    }
    for (PadAxis x : {PadAxis::LeftY, PadAxis::TriggerRight}) {
        PadAction rest = axis(x, 0);
        a.input.insert(a.input.end(), rest.input.begin(), rest.input.end());
    }
    return a;
}

} // namespace app
