// SPDX-License-Identifier: MIT
// Input of one frame: touches with phases, the primary button's edges and state, the
// pointer, and the back key. Positions are screen pixels with the origin at the
// bottom-left. Platform code queues InputEvents; the engine folds them in at frame start.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

// The keys the game plays with besides the back key: aiming, drawing, walking the menus, and
// the letters and digits a player may bind to the game's actions. New keys go at the end: a
// stored key binding is a key's place here.
enum class Key {
    Up,
    Down,
    W,
    S,
    Space,
    Return,
    Tab,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    T,
    U,
    V,
    X,
    Y,
    Z,
    Digit0,
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
};
constexpr int kKeyCount = 43;
static_assert(static_cast<int>(Key::Digit9) + 1 == kKeyCount);
// The key's name in scripts and recordings: "up", "down", "w", "s", "space", "return", "tab", "left",
// "right", a letter's own ("a" ... "z") or a digit's ("0" ... "9").
const char* keyName(Key key);
// The key of that name in scripts and recordings, if there is one.
std::optional<Key> keyNamed(std::string_view name);

// Where a key's press came from: a pad's buttons stand for keys (A for Space, the D-pad for the
// arrows), and key bindings belong to the keyboard alone.
enum class KeySource { Keyboard, Pad };

struct InputEvent {
    enum class Kind { MouseDown, MouseUp, MouseMove, Touch, BackDown, BackUp, KeyDown, KeyUp, PadTrigger };
    Kind kind = Kind::MouseMove;
    Vec2 position;
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Key key = Key::Up;    // KeyDown and KeyUp
    float value = 0;      // PadTrigger: how far the pad's draw trigger is pressed, 0..1
    bool fromPad = false; // keys and the back key a gamepad's buttons stand for
};

// What the player last played with: the screens name its controls.
enum class Device { Mouse, Touch, Keys, Pad };

class Input {
public:
    // Touches in the order fingers went down; touch(0) is the first finger.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    bool buttonDown() const { return buttonDown_; } // went down this frame
    bool buttonUp() const { return buttonUp_; }     // went up this frame
    bool buttonHeld() const { return buttonHeld_; }
    Vec2 pointer() const { return pointer_; }

    bool keyDown(Key key) const { return keyDown_[index(key)]; } // went down this frame
    bool keyUp(Key key) const { return keyUp_[index(key)]; }     // went up this frame
    bool keyHeld(Key key) const { return keyHeld_[index(key)]; }
    // The same from one source only: the keyboard's own key, or the key a pad's button stands for.
    bool keyDown(Key key, KeySource from) const { return bySource(from).down[index(key)]; }
    bool keyUp(Key key, KeySource from) const { return bySource(from).up[index(key)]; }
    bool keyHeld(Key key, KeySource from) const { return bySource(from).held[index(key)]; }

    // How far a gamepad's draw trigger is pressed now, 0..1 (it stays until the pad says more).
    float padTrigger() const { return padTrigger_; }
    // The device of the last press, key or pad event (a mouse's mere move does not count).
    Device lastDevice() const { return lastDevice_; }

    bool backDown() const { return backDown_; }
    bool backUp() const { return backUp_; }
    bool backHeld() const { return backHeld_; }

    // Ends the previous frame's edges and applies this frame's events in order.
    void beginFrame(const std::vector<InputEvent>& events);
    // Takes this frame's back-key edges away from everything that reads them later (a modal
    // canvas answers the key itself); the release of a press taken so is taken too.
    void takeBack();

private:
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    struct Keys {
        std::array<bool, kKeyCount> down{}, up{}, held{};
    };
    const Keys& bySource(KeySource from) const { return sources_[static_cast<std::size_t>(from)]; }
    std::vector<Touch> touches_;
    std::array<bool, kKeyCount> keyDown_{}, keyUp_{}, keyHeld_{}; // from either source
    std::array<Keys, 2> sources_{};                               // by KeySource
    float padTrigger_ = 0;
    Device lastDevice_ = Device::Mouse;
    bool buttonDown_ = false, buttonUp_ = false, buttonHeld_ = false;
    bool backDown_ = false, backUp_ = false, backHeld_ = false;
    bool backTaken_ = false; // the held back key's press was taken: so is its release
    Vec2 pointer_;
};

} // namespace eng
