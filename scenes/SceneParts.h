// SPDX-License-Identifier: MIT
// Pieces the scenes share: the camera with its background, buttons with a label or an
// icon, titled panels that scale in and out, the services and the pause screen every run
// has, and the menu's navigation object with its music.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiBuild.h"

namespace eng {
class Button;
class Engine;
class SceneObject;
class SpriteDisplay;
} // namespace eng

namespace game {
class Events;
}

namespace scenes {

// The names every scene builder writes with.
using eng::bindWeak;
using eng::SceneObject;
using eng::ui::child;
using eng::ui::rect;
using eng::ui::stretch;
using eng::ui::text;

eng::SpriteDisplay& show(eng::SceneObject& o, const eng::SpriteRef& sprite, int order);
// The main camera (10 world units high) and the background that fills its view.
void buildCameraAndBackground(eng::Engine& e);
// A button with the game's button picture and a text.
eng::Button& labelButton(eng::Engine& e, eng::SceneObject& parent, const char* name, eng::Vec2 anchor,
                         eng::Vec2 position, eng::Vec2 size, const char* label);
// A round button with an icon on it.
eng::Button& iconButton(eng::Engine& e, eng::SceneObject& parent, const char* name, eng::Vec2 anchor,
                        eng::Vec2 position, float size, const eng::SpriteRef& icon);
// A full-screen modal panel under parent: a dark shade ("Shade") that takes the presses beside
// the box, a box of the given size ("Box") at position from the screen's centre and its title
// at the top of the box ("Title").
eng::SceneObject& titledPanel(eng::Engine& e, eng::SceneObject& parent, const char* name, eng::Vec2 size,
                              const char* title, eng::Vec2 position = {});
// A back-key answer that presses the control (its sound, its wait and all), if it is still there.
std::function<void()> pressedByBack(eng::Button& control);
// The panel animator's "ScorePanelIn" and "ScorePanelOut": a quick scale up and back down of
// the panel's box ("Box" or "PanelBox"; the panel itself when it has none).
void addPanelAnimator(eng::SceneObject& panel);
// The services that outlive their scene, one per app: the reminder notification (with its
// title, text and times) and push messages. A later scene's pair removes itself.
void buildLastingServices(eng::Engine& e);
// The player's desktop settings in force (game::DesktopSettings), and the player's pause: a
// modal canvas over everything, a dark shade, "Paused", how to go on, and the Resume and Menu
// buttons, kept as the template PauseScreen copies at the first pause. Every scene carries one,
// as a run may start in any of them; the first one made serves the run.
void buildPauseScreen(eng::Engine& e);
// A scene's navigation object: Events with the click and the looping menu music.
game::Events& buildEvents(eng::Engine& e);

} // namespace scenes
