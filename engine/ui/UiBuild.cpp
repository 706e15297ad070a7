// SPDX-License-Identifier: MIT
#include "engine/ui/UiBuild.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace eng::ui {

// Each builder creates an object or adds one component to it, and returns a reference so the
// caller can set further fields. button() and canvas() are composed from the smaller ones. rect()
// and stretch() both add a UiRect, so an object needs just one of them.
SceneObject& child(Engine& e, SceneObject& parent, const std::string& name, Vec3 local) {
    SceneObject& o = e.createObject(name, &parent);
    o.setLocalPosition(local);
    return o;
}

UiRect& rect(SceneObject& o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = anchor;
    r.anchorMax = anchor;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

UiRect& stretch(SceneObject& o) {
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    // UiRect's default sizeDelta of 100 by 100 would make the element that much larger than its
    // parent.
    r.sizeDelta = {0, 0};
    return r;
}

UiText& text(SceneObject& o, std::string value, float size) {
    auto& t = o.addComponent<UiText>();
    t.setText(std::move(value));
    t.fontSize = size;
    return t;
}

UiImage& image(SceneObject& o, const SpriteRef& sprite) {
    auto& i = o.addComponent<UiImage>();
    i.sprite = sprite;
    return i;
}

Button& button(Engine& e, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               const SpriteRef& sprite, const std::string& label, float labelSize) {
    SceneObject& o = child(e, parent, name);
    rect(o, anchor, {0.5f, 0.5f}, position, size);
    image(o, sprite);
    if (!label.empty()) {
        // The label is an object of its own because its rectangle fills the button's, whatever
        // size that has.
        SceneObject& l = child(e, o, "Label");
        stretch(l);
        text(l, label, labelSize);
    }
    return o.addComponent<Button>();
}

SceneObject& canvas(Engine& e, const std::string& name) {
    SceneObject& c = e.createObject(name);
    c.addComponent<Canvas>().referenceResolution = {1920, 1080};
    // UiRect::frame() looks for a Canvas on its own object first, so this rectangle reports the
    // canvas's screen area, not one worked out from anchors.
    stretch(c);
    return c;
}

} // namespace eng::ui
