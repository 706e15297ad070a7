// SPDX-License-Identifier: MIT
// Where a UI element sits: a rectangle anchored inside its parent's rectangle (the nearest
// ancestor with a UiRect, or the canvas, which is the whole screen). Positions and sizes
// are canvas units; screenRect() turns them into pixels with the canvas scale factor.
//
// The object's local scale scales the rectangle about its pivot (and its children with
// it); its local z rotation turns only the drawing, about the pivot: hit tests and
// screenRect() use the unrotated rectangle.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace eng {

class UiRect : public ComponentOf<UiRect> {
public:
    Vec2 anchorMin{0.5f, 0.5f}; // 0..1 of the parent rectangle: where the bottom-left anchor sits
    Vec2 anchorMax{0.5f, 0.5f}; // and the top-right one; apart, the element stretches with its parent
    Vec2 pivot{0.5f, 0.5f};     // 0..1 of this rectangle: the point anchoredPosition places
    Vec2 anchoredPosition;      // pivot's offset from the anchor point, canvas units
    Vec2 sizeDelta{100, 100};   // size beyond the anchors' span, canvas units
    // When above 0, the rectangle keeps this width-to-height shape: the largest such rectangle
    // inside the one the anchors and size give, centred on it (a part of the screen that must
    // keep the play field's shape, whatever the window's).
    float aspect = 0;
    // The rectangle (its children with it) shrinks, never grows, about its anchor point until it
    // lies within its parent's rectangle less fitMargin canvas units on each side: a box laid out
    // for a wide screen still shows whole in a narrow or a small one, its parts in proportion.
    bool fitInParent = false;
    float fitMargin = 20;

    // The rectangle on screen in pixels (origin bottom-left).
    Rect screenRect() const;
    // The middle of screenRect().
    Vec2 screenCenter() const { return screenRect().center(); }
    // Width and height in canvas units, before the object's own scale (layouts fill this).
    Vec2 rectSize() const;

private:
    // A rectangle in some layout coordinates and the map from those to screen pixels
    // (offset + factor * p, every scale on the way included), with the canvas's pixels
    // per unit. Children lay themselves out in their parent's layout coordinates.
    struct Frame {
        Rect layout;
        Vec2 offset;
        Vec2 factor{1, 1};
        float unit = 1;
    };
    Frame frame() const;
    Frame parentFrame() const;
};

} // namespace eng
