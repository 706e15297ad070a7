// SPDX-License-Identifier: MIT
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace eng {

UiRect::Frame UiRect::parentFrame() const {
    // Ancestors with neither component are passed over, so their local scale has no effect here.
    for (const SceneObject* o = object().parent(); o; o = o->parent()) {
        if (auto* canvas = o->getComponent<Canvas>()) return {canvas->screenRect(), {}, {1, 1}, canvas->scaleFactor()};
        if (auto* rect = o->getComponent<UiRect>()) return rect->frame();
    }
    const Screen& s = engine().screen();
    return {{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)}, {}, {1, 1}, 1};
}

UiRect::Frame UiRect::frame() const {
    if (auto* canvas = object().getComponent<Canvas>())
        return {canvas->screenRect(), {}, {1, 1}, canvas->scaleFactor()};
    const Frame parent = parentFrame();
    const Rect& p = parent.layout;
    const float u = parent.unit;

    const Vec2 anchorLo{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    const Vec2 anchorHi{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    Vec2 size{anchorHi.x - anchorLo.x + sizeDelta.x * u, anchorHi.y - anchorLo.y + sizeDelta.y * u};
    const Vec2 anchorAt{anchorLo.x + (anchorHi.x - anchorLo.x) * pivot.x,
                        anchorLo.y + (anchorHi.y - anchorLo.y) * pivot.y};
    Vec2 pivotAt{anchorAt.x + anchoredPosition.x * u, anchorAt.y + anchoredPosition.y * u};
    if (aspect > 0 && size.x > 0 && size.y > 0) {
        const Vec2 middle{pivotAt.x + size.x * (0.5f - pivot.x), pivotAt.y + size.y * (0.5f - pivot.y)};
        size = size.x > size.y * aspect ? Vec2{size.y * aspect, size.y} : Vec2{size.x, size.x / aspect};
        pivotAt = {middle.x + size.x * (pivot.x - 0.5f), middle.y + size.y * (pivot.y - 0.5f)};
    }
    float fit = 1;
    if (fitInParent) {
        // Scaled by fit about the anchor point, each edge must stay inside the parent's rectangle
        // less the margin. Only an edge past its bound on the far side of the anchor from it
        // (reaching out towards that bound) is drawn in by shrinking; one past the bound with
        // the anchor beyond it too cannot be helped.
        const float m = fitMargin * u;
        const auto limit = [&fit](float anchor, float edge, float bound, float outwards) {
            const float reach = (edge - anchor) * outwards, room = (bound - anchor) * outwards;
            if (reach > room && room > 0) fit = std::min(fit, room / reach);
        };
        const Vec2 lo{pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y};
        limit(anchorAt.x, lo.x, p.x + m, -1);
        limit(anchorAt.x, lo.x + size.x, p.x + p.width - m, 1);
        limit(anchorAt.y, lo.y, p.y + m, -1);
        limit(anchorAt.y, lo.y + size.y, p.y + p.height - m, 1);
        pivotAt = {anchorAt.x + (pivotAt.x - anchorAt.x) * fit, anchorAt.y + (pivotAt.y - anchorAt.y) * fit};
        size = {size.x * fit, size.y * fit};
    }

    // This object's scale, about its pivot, goes in front of the parent's map.
    const Vec3 s = object().localScale();
    Frame f;
    f.layout = {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
    f.offset = {parent.offset.x + parent.factor.x * pivotAt.x * (1 - s.x),
                parent.offset.y + parent.factor.y * pivotAt.y * (1 - s.y)};
    f.factor = {parent.factor.x * s.x, parent.factor.y * s.y};
    f.unit = u * fit; // children shrink with a fitted rectangle
    return f;
}

Rect UiRect::screenRect() const {
    const Frame f = frame();
    const Vec2 a{f.offset.x + f.factor.x * f.layout.x, f.offset.y + f.factor.y * f.layout.y};
    const Vec2 b{f.offset.x + f.factor.x * (f.layout.x + f.layout.width),
                 f.offset.y + f.factor.y * (f.layout.y + f.layout.height)};
    // A negative scale mirrors the rectangle; it still covers the same pixels.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Vec2 UiRect::rectSize() const {
    const Frame f = frame();
    // Canvas units before any object's scale; a unit of zero gives an empty size instead of a
    // division by zero.
    return f.unit > 0 ? Vec2{f.layout.width / f.unit, f.layout.height / f.unit} : Vec2{};
}

} // namespace eng
