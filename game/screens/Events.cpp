// SPDX-License-Identifier: MIT
#include "game/screens/Events.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {

// Turns menu presses into scene loads. Three of the moves run as sequences that click, wait
// kClickSeconds and then load, with frames going on in between; loadScore loads straight away.
constexpr double kClickSeconds = 0.5;

} // namespace

void Events::onFirstEnabled() { engine().screen().keepAwake = true; }

void Events::onFrame() {
    // Muting sets the volume to 0 and does not stop the source; asking each frame lets a flipped
    // switch take effect while the menu is up.
    if (auto* music = menuBackgroundSound.get()) music->setVolume(CommonUtil::musicOn(engine().store()) ? 1.0f : 0.0f);
}

void Events::loadGame() { startSequence(loadGameSequence()); }
void Events::loadHowToPlay() { startSequence(loadHowToPlaySequence()); }
void Events::loadMenu() { startSequence(loadMenuSequence()); }
void Events::loadScore() { engine().loadScene(scene::kScore); }
void Events::playBubblePop() { CommonUtil::playBubblePop(engine(), bubblePop); }

eng::Sequence Events::loadGameSequence() {
    playBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kGameScene);
}

eng::Sequence Events::loadHowToPlaySequence() {
    playBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kHowToPlayScene);
}

eng::Sequence Events::loadMenuSequence() {
    // Stored before the wait, so it is in place by the time the start page loads.
    engine().store().setInt(key::kCameFromGamePlay, 1);
    playBubblePop();
    co_await eng::WaitSeconds{kClickSeconds};
    engine().loadScene(kStartPageScene);
}

} // namespace game
