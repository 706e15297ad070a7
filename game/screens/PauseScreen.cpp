// SPDX-License-Identifier: MIT
#include "game/screens/PauseScreen.h"

#include "engine/core/Engine.h"
#include <string>

#include "engine/ui/UiText.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/KeyBindingRow.h"
#include "game/screens/KeyBindings.h"

namespace game {

void PauseScreen::onCreate() {
    Context& game = context(engine());
    if (game.pauseScreen) {
        engine().remove(object());
        restIn(kFrameStage); // until its removal, the one kept answers alone
        return;
    }
    game.pauseScreen = this;
    engine().keepAcrossScenes(object());
    follow();
}

void PauseScreen::onPause(bool) {
    if (context(engine()).pauseScreen.get() == this) show(engine().screen().pausedByPlayer);
}

void PauseScreen::onFrame() { follow(); }

void PauseScreen::pause(eng::Engine& engine) { engine.screen().playerPauseAsked = true; }

void PauseScreen::resume(eng::Engine& engine) { engine.screen().playerPauseAsked = false; }

void PauseScreen::leaveForStartPage(eng::Engine& engine) {
    resume(engine);
    engine.loadScene(kStartPageScene);
}

bool PauseScreen::shown() const {
    const eng::SceneObject* s = screen_.get();
    return s && s->activeSelf();
}

// Shows the screen as the player's pause stands, then rests until that changes.
void PauseScreen::follow() {
    eng::Watched<bool>& paused = engine().screen().pausedByPlayer;
    show(paused);
    paused.wakeOnChange(*this, kFrameStage);
    restIn(kFrameStage);
}

void PauseScreen::show(bool shown) {
    if (!screen_ && shown && screenTemplate) {
        eng::SceneObject& made = engine().instantiate(*screenTemplate);
        engine().keepAcrossScenes(made);
        screen_ = &made;
    }
    eng::SceneObject* s = screen_.get();
    if (!s) return;
    // How to go on: the key the player's pause is bound to.
    if (eng::SceneObject* hint = shown ? s->findChild("Hint") : nullptr)
        if (auto* words = hint->getComponent<eng::UiText>()) {
            const std::string key = KeyBindingRow::keyLabel(KeyBindings::keys(engine().store(), Action::Pause).front());
            words->setFormatted(text::kPauseHint, key);
        }
    // The start page has nowhere to leave for.
    if (eng::SceneObject* menu = s->findChild(button::kPauseMenu); menu && shown)
        menu->setActive(engine().scene().buildIndex() != kStartPageScene);
    s->setActive(shown);
}

} // namespace game
