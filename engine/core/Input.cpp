// SPDX-License-Identifier: MIT
#include "engine/core/Input.h"

#include <algorithm>

namespace eng {

// Folds a frame's queued events into the state that the rest of the game reads, and maps keys to
// and from their names. beginFrame first drops the last frame's edges and ended touches, then
// applies the events in order. Held keys and buttons, the pointer and the pad trigger carry over
// until an event changes them. takeBack comes after beginFrame, once a reader has claimed the back
// key.
const char* keyName(Key key) {
    // Indexed by the enum's value, so the order must match Key exactly; a name out of place would
    // also make keyNamed return the wrong key.
    static constexpr const char* names[kKeyCount] = {
        "up", "down", "w", "s", "space", "return", "tab", "left", "right", "a", "b", "c", "d", "e", "f",
        "g",  "h",    "i", "j", "k",     "l",      "m",   "n",    "o",     "p", "q", "r", "t", "u", "v",
        "x",  "y",    "z", "0", "1",     "2",      "3",   "4",    "5",     "6", "7", "8", "9"};
    return names[static_cast<int>(key)];
}

std::optional<Key> keyNamed(std::string_view name) {
    // Searches the same table keyName reads, so the two stay inverses. The match is exact and
    // case-sensitive: "W" finds nothing.
    for (int k = 0; k < kKeyCount; ++k)
        if (name == keyName(static_cast<Key>(k))) return static_cast<Key>(k);
    return std::nullopt;
}

void Input::beginFrame(const std::vector<InputEvent>& events) {
    // Only the edges are cleared. The held flags must survive, or a key kept down without new
    // events would read as released.
    buttonDown_ = buttonUp_ = backDown_ = backUp_ = false;
    keyDown_.fill(false);
    keyUp_.fill(false);
    for (Keys& k : sources_) {
        k.down.fill(false);
        k.up.fill(false);
    }
    // Touches that ended last frame are gone; the rest hold still unless an event moves them.
    touches_.erase(
        std::remove_if(touches_.begin(), touches_.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled; }),
        touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    for (const auto& e : events) {
        // This first switch only notes the device. Back keys fall to the default and count as pad
        // or keyboard by fromPad.
        switch (e.kind) {
        case InputEvent::Kind::MouseMove: break;
        case InputEvent::Kind::MouseDown:
        case InputEvent::Kind::MouseUp: lastDevice_ = Device::Mouse; break;
        case InputEvent::Kind::Touch: lastDevice_ = Device::Touch; break;
        case InputEvent::Kind::PadTrigger: lastDevice_ = Device::Pad; break;
        default: lastDevice_ = e.fromPad ? Device::Pad : Device::Keys; break;
        }
        switch (e.kind) {
        case InputEvent::Kind::MouseDown:
            pointer_ = e.position;
            buttonDown_ = true;
            buttonHeld_ = true;
            break;
        case InputEvent::Kind::MouseUp:
            pointer_ = e.position;
            buttonUp_ = true;
            buttonHeld_ = false;
            break;
        case InputEvent::Kind::MouseMove: pointer_ = e.position; break;
        case InputEvent::Kind::KeyDown: {
            keyDown_[index(e.key)] = true;
            keyHeld_[index(e.key)] = true;
            Keys& from = sources_[static_cast<std::size_t>(e.fromPad ? KeySource::Pad : KeySource::Keyboard)];
            from.down[index(e.key)] = true;
            from.held[index(e.key)] = true;
            break;
        }
        case InputEvent::Kind::KeyUp: {
            keyUp_[index(e.key)] = true;
            keyHeld_[index(e.key)] = false;
            Keys& from = sources_[static_cast<std::size_t>(e.fromPad ? KeySource::Pad : KeySource::Keyboard)];
            from.up[index(e.key)] = true;
            from.held[index(e.key)] = false;
            break;
        }
        case InputEvent::Kind::PadTrigger: padTrigger_ = e.value; break;
        case InputEvent::Kind::BackDown:
            backDown_ = true;
            backHeld_ = true;
            break;
        case InputEvent::Kind::BackUp:
            // The release of a taken press gives no edge, and it ends the taking, so the next
            // press is reported in full.
            backUp_ = !backTaken_;
            backTaken_ = false;
            backHeld_ = false;
            break;
        case InputEvent::Kind::Touch: {
            auto it = std::find_if(touches_.begin(), touches_.end(),
                                   [&](const Touch& t) { return t.fingerId == e.fingerId; });
            if (e.phase == TouchPhase::Began) {
                // A finger that begins again while still listed is moved to the end, which keeps
                // one entry per finger and the order of pressing.
                if (it != touches_.end()) touches_.erase(it);
                touches_.push_back({e.fingerId, e.position, {}, TouchPhase::Began});
            } else if (it != touches_.end()) {
                // Moves within one frame add up: from x 10 to 13 and then to 15 gives a delta of
                // 5, not 2.
                it->deltaPosition = it->deltaPosition + (e.position - it->position);
                it->position = e.position;
                // A began touch keeps that phase for its first frame.
                if (it->phase != TouchPhase::Began || e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled)
                    it->phase = e.phase;
            }
            break;
        }
        }
    }
}

void Input::takeBack() {
    // Only a key still held has a release to come. If it went down and up within this frame,
    // clearing both edges is enough.
    backTaken_ = backHeld_;
    backDown_ = backUp_ = false;
}

} // namespace eng
