// SPDX-License-Identifier: MIT
// A pressable UI element. Its canvas clicks it when a press starts and ends on it; the
// hit area is the unrotated rectangle of the UiRect on the same object.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Button : public ComponentOf<Button> {
public:
    bool interactable = true; // false: presses go to the buttons beneath
    // The panel's safe choice: the keys' first step among the buttons shown lands here rather
    // than on the first in reading order (an exit question's "stay", not its "quit").
    bool firstFocus = false;
    // The button answers Left and Right itself while it has the keys' focus (a slider steps, a
    // choice moves on): the keys' focus must not move sideways with them from it.
    bool takesSideKeys = false;

    // Adds a listener; a copied button keeps the listeners as they are. Listeners run on the
    // main thread in the canvas's UI step of the frame the press ends, in the order added; one
    // may load a scene, remove objects (this button too: removal waits for the frame's removal
    // stage) or add listeners (they wait for the next click). A listener that reaches a
    // component should hold it weakly (eng::bindWeak): the button may outlive it.
    void addListener(std::function<void()> listener);
    // Calls the listeners in the order they were added (ones added meanwhile wait).
    void click();
    // Whether screen point p (pixels) is inside this button's rectangle.
    bool contains(Vec2 p) const;

    // How the button looks now: under the mouse, or held down by a press (mouse or finger). Its
    // canvas sets it in the input step, so a press shows in the frame it starts.
    enum class Look { Normal, Hovered, Pressed };
    Look look() const { return look_; }
    void setLook(Look look) { look_ = look; }
    // Whether the keys' focus is on the button: it is drawn with a ring of its own, apart from
    // the mouse's look, so a keyboard player sees where a press would go. Its canvas sets it.
    bool showsFocus() const { return showsFocus_; }
    void setShowsFocus(bool shows) { showsFocus_ = shows; }

private:
    std::vector<std::function<void()>> listeners_;
    Look look_ = Look::Normal;
    bool showsFocus_ = false;
};

} // namespace eng
