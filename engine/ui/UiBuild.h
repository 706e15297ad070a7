// SPDX-License-Identifier: MIT
// Small builders for UI trees in code: scenes, overlays and tests lay out their elements with
// these instead of setting every field by hand.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace eng {

class Button;
class Engine;
class SceneObject;
class UiImage;
class UiRect;
class UiText;

namespace ui {

// A child object at a local position.
SceneObject& child(Engine& e, SceneObject& parent, const std::string& name, Vec3 local = {});
// A rectangle anchored at one point of its parent.
UiRect& rect(SceneObject& o, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
// A rectangle that fills its parent.
UiRect& stretch(SceneObject& o);
UiText& text(SceneObject& o, std::string value, float size);
UiImage& image(SceneObject& o, const SpriteRef& sprite);
// A button with a picture and, when label is not empty, a text over it (child "Label").
Button& button(Engine& e, SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
               const SpriteRef& sprite, const std::string& label, float labelSize = 40);
// A full-screen canvas root laid out for 1920x1080.
SceneObject& canvas(Engine& e, const std::string& name);

} // namespace ui
} // namespace eng
