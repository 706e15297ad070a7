// SPDX-License-Identifier: MIT
#include "scenes/SceneParts.h"

#include "engine/anim/Animator.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ModalPanel.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/screens/DesktopSettings.h"
#include "game/screens/Events.h"
#include "game/screens/PauseScreen.h"
#include "game/services/GameEvents.h"
#include "game/services/LocalNotification.h"
#include "game/shooting/ScaleBG.h"
#include "scenes/GameAssets.h"

namespace scenes {

// Assembles the pieces that scenes share: sprites and the camera, buttons, modal panels with their
// scaling animation, and the objects for services, pause and menu sound. The builders create
// objects through the engine and take their art from GameAssets; several return the part a caller
// goes on wiring, such as a button awaiting its listener. titledPanel and addPanelAnimator meet
// through the child name "Box", which the first creates and the second scales.
eng::SpriteDisplay& show(SceneObject& o, const eng::SpriteRef& sprite, int order) {
    auto& d = o.addComponent<eng::SpriteDisplay>();
    d.sprite = sprite;
    d.sortingOrder = order;
    return d;
}

void buildCameraAndBackground(eng::Engine& e) {
    SceneObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.setPosition({0, 0, -10});
    auto& camera = cam.addComponent<eng::Camera>();
    // Half the height of the view: y runs from -5 to 5 around the camera.
    camera.orthographicSize = 5;
    // The bow with its full pull and every place of the target show in any window shape.
    camera.minimumViewWidth = 16;

    SceneObject& bg = e.createObject("Background");
    // Far below the flag's -50 and the bow's 5, so both draw over it.
    show(bg, GameAssets::get().background, -100);
    bg.addComponent<game::ScaleBG>();
}

eng::Button& labelButton(eng::Engine& e, SceneObject& parent, const char* name, eng::Vec2 anchor, eng::Vec2 position,
                         eng::Vec2 size, const char* label) {
    return eng::ui::button(e, parent, name, anchor, position, size, GameAssets::get().button, label);
}

eng::Button& iconButton(eng::Engine& e, SceneObject& parent, const char* name, eng::Vec2 anchor, eng::Vec2 position,
                        float size, const eng::SpriteRef& icon) {
    eng::Button& b =
        eng::ui::button(e, parent, name, anchor, position, {size, size}, GameAssets::get().roundButton, "");
    SceneObject& picture = eng::ui::child(e, b.object(), "Icon");
    // The icon takes 60% of the button's side, centred: a button of 180 gets a picture of 108,
    // leaving the round frame visible around it.
    eng::ui::rect(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {size * 0.6f, size * 0.6f});
    eng::ui::image(picture, icon);
    return b;
}

// The returned root carries the modal block, the shade and the box, so switching it off removes
// all three together. Controls belong in the child "Box", which callers look up by name.
SceneObject& titledPanel(eng::Engine& e, SceneObject& parent, const char* name, eng::Vec2 size, const char* title,
                         eng::Vec2 position) {
    const auto& a = GameAssets::get();
    SceneObject& p = eng::ui::child(e, parent, name);
    eng::ui::stretch(p);
    p.addComponent<eng::ModalPanel>();
    SceneObject& dark = eng::ui::child(e, p, "Shade");
    eng::ui::stretch(dark);
    eng::ui::image(dark, a.darkOverlay);
    SceneObject& box = eng::ui::child(e, p, "Box");
    eng::ui::rect(box, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size).fitInParent = true;
    eng::ui::image(box, a.panel);
    SceneObject& heading = eng::ui::child(e, box, "Title");
    // Hung from the box's top edge and 80% of its width: a box 900 wide gets a title of 720.
    eng::ui::rect(heading, {0.5f, 1}, {0.5f, 1}, {0, -50}, {size.x * 0.8f, 100});
    eng::ui::text(heading, title, 64);
    return p;
}

// Clicking the button, rather than repeating its action, keeps the back key on the same path as a
// press. The weak binding is there because the callback may outlive the button.
std::function<void()> pressedByBack(eng::Button& control) {
    return bindWeak(control, [](eng::Button& b) { b.click(); });
}

void addPanelAnimator(SceneObject& panel) {
    auto& animator = panel.addComponent<eng::Animator>();
    // The panel's box scales; its shade covers the screen from the start.
    const auto scaled = [](SceneObject& self) -> SceneObject& {
        // A panel with neither child is scaled whole.
        for (const char* box : {"Box", "PanelBox"})
            if (SceneObject* b = self.findChild(box)) return *b;
        return self;
    };
    eng::AnimationClip in{game::anim::kPanelIn, 0.25f};
    // The tracks run after this function has returned, so each keeps its own copy of the lookup; a
    // reference would dangle.
    in.tracks.push_back({[scaled](SceneObject& self, float t) {
        // t runs from 0 to 1 over the clip, so the box grows from 0.6 through 0.8 halfway to full
        // size.
        const float s = 0.6f + 0.4f * t;
        scaled(self).setLocalScale({s, s, 1});
    }});
    eng::AnimationClip out{game::anim::kPanelOut, 0.2f};
    // The mirror of the opening, from 1 down to 0.6. The clip has no end event, so it does not
    // switch the panel off by itself.
    out.tracks.push_back({[scaled](SceneObject& self, float t) {
        const float s = 1.0f - 0.4f * t;
        scaled(self).setLocalScale({s, s, 1});
    }});
    animator.addState(in);
    animator.addState(out);
    // The opening is the default state, and no transition is added to the closing one, which code
    // has to start.
    animator.setDefaultState(game::anim::kPanelIn);
}

void buildLastingServices(eng::Engine& e) {
    auto& reminder = e.createObject("LocalNotification").addComponent<game::LocalNotification>();
    reminder.notificationTitle = "Archery";
    reminder.notificationText = "Your bow is waiting: shoot a few arrows?";
    reminder.firstTriggerInSecond = game::LocalNotification::State1::thirtyMinutes;
    reminder.intervalSeconds = game::LocalNotification::State2::oneDay;
    e.createObject("GameEvents").addComponent<game::GameEvents>();
}

void buildPauseScreen(eng::Engine& e) {
    // The player's desktop settings are in force in every scene, as the pause is.
    e.createObject("DesktopSettings").addComponent<game::DesktopSettings>();
    SceneObject& holder = e.createObject("PauseScreen");
    SceneObject& screen = eng::ui::canvas(e, "PausedOverlay");
    // Presses and the back key reach nothing beneath it while it is up.
    screen.getComponent<eng::Canvas>()->modal = true;
    SceneObject& shade = child(e, screen, "Shade");
    stretch(shade);
    // No sprite, just the colour: black at alpha 0.55 lets 45% of the scene beneath show through.
    eng::ui::image(shade, nullptr).color = {0, 0, 0, 0.55f};
    SceneObject& words = child(e, screen, "Paused");
    rect(words, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1000, 160});
    text(words, N_("Paused"), 120);
    SceneObject& hint = child(e, screen, "Hint");
    rect(hint, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -80}, {1000, 80});
    text(hint, "", 48); // PauseScreen names the pause key
    // The mouse's and a finger's way on, or out; the keys start on Resume.
    eng::Button& resume =
        labelButton(e, screen, game::button::kResume, {0.5f, 0.5f}, {-180, -230}, {300, 110}, game::label::kResume);
    resume.firstFocus = true;
    // PauseScreen is added only at the end, so there is no component to bind to yet. The listener
    // calls a static function and holds the engine by reference, so the engine must outlive the
    // button.
    resume.addListener([&e] { game::PauseScreen::resume(e); });
    labelButton(e, screen, game::button::kPauseMenu, {0.5f, 0.5f}, {180, -230}, {300, 110}, game::label::kMenu)
        .addListener([&e] { game::PauseScreen::leaveForStartPage(e); });
    // The overlay is switched off but its holder stays active. PauseScreen sits on the holder for
    // that reason: on the overlay it would be inactive too.
    screen.setParent(&holder);
    screen.setActive(false);
    holder.addComponent<game::PauseScreen>().screenTemplate = &screen;
}

game::Events& buildEvents(eng::Engine& e) {
    const auto& a = GameAssets::get();
    SceneObject& o = e.createObject("Events");
    auto& music = o.addComponent<eng::SoundSource>();
    music.clip = a.menuMusic;
    music.loop = true;
    music.channel = eng::SoundChannel::Music;
    music.playOnEnable = true;
    auto& events = o.addComponent<game::Events>();
    events.bubblePop = a.click;
    // The source sits on the same object as Events, so the two share a lifetime and this pointer
    // stays valid with it.
    events.menuBackgroundSound = &music;
    return events;
}

} // namespace scenes
