// SPDX-License-Identifier: MIT
// The root of a UI: it covers the whole screen and scales its elements so a layout made
// for referenceResolution fits other screens. It also turns presses into button clicks.
//
// Clicks fire in the engine's input step, before this frame's first-enabled and frame
// steps, so a click handler sees the state the previous frame left.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace eng {

class Button;
class Input;
class ModalPanel;

class Canvas : public ComponentOf<Canvas> {
public:
    // How the scale follows the screen.
    enum class ScaleMode {
        // The screen's short side against the reference's: a window of any shape shows the
        // layout at the size its height gives at 16:9, so a portrait or an ultra-wide window is
        // as readable as a landscape one of the same short side. The canvas is then at least
        // the reference's short side in units each way; what is wider than that fits itself in
        // (UiRect::fitInParent) or is anchored to a side.
        ShortSide,
        // The whole reference layout fits inside: the side that is the shorter for it decides.
        FitReference,
        // The width and height ratios blended in log space by matchWidthOrHeight.
        Blend,
    };
    Vec2 referenceResolution{1920, 1080}; // the screen size the layout was made for
    ScaleMode scaleMode = ScaleMode::ShortSide;
    float matchWidthOrHeight = 0.5f; // Blend: 0 follows the width, 1 the height
    // Screen pixels per canvas unit at the least, whatever the window's size: a 40-unit label
    // stays 20 pixels high in a small window. (Panels then fit by shrinking, UiRect::fitInParent.)
    float minimumScale = 0.5f;
    // The least room, in canvas units, this canvas's layout needs to stand apart (none: 0). The
    // player's UI size grows the canvas only while the window still gives it that much, and
    // never shrinks it below what the screen's shape gives: a layout made to fill the screen
    // keeps its size, one with room to spare grows into it.
    Vec2 leastUnits{0, 0};
    bool modal = false; // while active, presses start on no other canvas (a full-window ad)
    // The canvas's answer to the back key, called in the input step of the frame the key goes
    // down; nothing else then sees the key (its release neither). A modal canvas answers while it
    // is up, and an empty answer then does nothing; any other canvas answers when no modal canvas
    // covers it and no open panel of its own (ModalPanel) is in front, and an empty answer lets
    // the key go on to the game.
    std::function<void()> onBack;
    // Keys walk the buttons without a pointer: Tab moves the focus to the next button in reading
    // order; unless this is false, an arrow key (a pad's D-pad) moves it to the nearest button
    // that way, and nowhere when there is none; Return (and, unless this is false, Space)
    // presses the focused one. A play screen whose arrows aim and Space draws turns them off
    // here and keeps Tab and Return.
    bool arrowKeysMoveFocus = true;

    // Screen pixels per canvas unit, as scaleMode gives it from the screen, never below
    // minimumScale, times the player's UI size (Screen::uiScale) as far as leastUnits allows.
    // Every size the canvas lays out and draws comes from this one factor.
    float scaleFactor() const;
    // The whole screen, in pixels.
    Rect screenRect() const;
    // The topmost (drawn last) active, interactable button of this canvas under p, or null;
    // while a modal panel is up, only one inside the open panels it leaves within reach. Buttons of a canvas
    // nested inside this one belong to that canvas.
    Button* buttonAt(Vec2 p) const;

    // A press (primary button down, or the first touch beginning on touch screens) picks
    // the button under it; releasing over that same button clicks it.
    void onInputStep() override;
    // The buttons the keys walk, in reading order (rows top to bottom, each left to right, by
    // their screen rectangles): those a press at their middle would reach (active,
    // interactable, not under another button), so the focus never lands on a hidden or covered
    // control.
    std::vector<Button*> focusOrder() const;
    Button* focused() const;
    // The open modal panel drawn last in this canvas's own tree, or null.
    ModalPanel* topPanel() const;
    // Forgets a press in progress.
    void onDisabled() override;
    void onCreate() override;
    void onRemoved() override;
    ~Canvas() override;

private:
    // Every canvas made in a scene, of any engine, in the order they were made: a press asks
    // them whether a modal one is up without looking through every component.
    static std::vector<Canvas*>& made();
    bool coveredByModal() const;
    // The canvas the keys go to: the modal one on top while one is up, else the last made
    // active canvas with a button to focus.
    bool takesKeys() const;
    // From no focus (or one no longer shown) a step lands on the buttons' first focus.
    void moveFocus(int step);
    // To the nearest button whose middle lies that way (a screen direction) from the focused
    // one's, those more along the way than across it first, the way across counting twice;
    // from no focus as a step of Tab.
    void moveFocusToward(Vec2 way);

    void press(Vec2 p, bool touch, int fingerId);
    void release(Vec2 p);

    // The looks of the button held down and the one under the mouse.
    void updateLooks(const Input& in);
    // The button under the mouse. Finding it walks the canvas, so a still mouse keeps its
    // answer until the objects change, a press ends, or a few frames have passed.
    Button* hoveredButton(Vec2 pointer);

    // Every button and modal panel of the canvas's own tree (nested canvases keep theirs), in
    // tree order, shown or not: the tree is walked again only when the scene's structure has
    // changed. A copied canvas starts without the lists.
    const std::vector<Handle<Button>>& ownButtons() const;
    const std::vector<Handle<ModalPanel>>& ownPanels() const;
    struct ButtonList {
        std::vector<Handle<Button>> buttons;
        std::vector<Handle<ModalPanel>> panels;
        std::uint64_t version = 0; // the structure version it was made at; 0: not made
        ButtonList() = default;
        ButtonList(const ButtonList&) {}
        ButtonList& operator=(const ButtonList&) { return *this; }
    };
    mutable ButtonList ownButtons_;

    Handle<Button> pressed_;
    Handle<Button> looking_[3]; // the buttons given a look last: pressed, hovered, focused
    Handle<Button> focused_;
    Handle<Button> hovered_;
    bool hoverKnown_ = false;
    Vec2 hoverPointer_;
    std::uint64_t hoverVersion_ = 0, hoverFrame_ = 0;
    bool pressing_ = false;
    bool pressedByTouch_ = false;
    int pressedFinger_ = 0;
};

} // namespace eng
