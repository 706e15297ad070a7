#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"

namespace eng {

UiRect::Frame UiRect::parentFrame() const {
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
    const Vec2 size{anchorHi.x - anchorLo.x + sizeDelta.x * u, anchorHi.y - anchorLo.y + sizeDelta.y * u};
    const Vec2 pivotAt{anchorLo.x + (anchorHi.x - anchorLo.x) * pivot.x + anchoredPosition.x * u,
                       anchorLo.y + (anchorHi.y - anchorLo.y) * pivot.y + anchoredPosition.y * u};

    // This object's scale, about its pivot, goes in front of the parent's map.
    const Vec3 s = object().localScale();
    Frame f;
    f.layout = {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
    f.offset = {parent.offset.x + parent.factor.x * pivotAt.x * (1 - s.x),
                parent.offset.y + parent.factor.y * pivotAt.y * (1 - s.y)};
    f.factor = {parent.factor.x * s.x, parent.factor.y * s.y};
    f.unit = u;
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
    return f.unit > 0 ? Vec2{f.layout.width / f.unit, f.layout.height / f.unit} : Vec2{};
}

} // namespace eng
