// SPDX-License-Identifier: MIT
#include "game/promotion/More_Games.h"

#include "engine/core/Engine.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

// Swaps the start page's menu and more-games panel by activating one object and deactivating the
// other, with an animator clip played alongside. The back key's release takes its direction from
// whichever object is active, while both button handlers go toward the menu. The first-enable and
// frame hooks do nothing in other scenes, where the animator handle stays empty.
bool More_Games::onStartPage() const { return engine().scene().buildIndex() == kStartPageScene; }

void More_Games::onFirstEnabled() {
    if (!onStartPage()) return;
    moreanim = moreGamesPanel ? moreGamesPanel->getComponent<eng::Animator>() : nullptr;
    // Stays disabled until morePanelActive enables it, just before playing the opening clip.
    if (moreanim) moreanim->setEnabled(false);
}

void More_Games::onFrame() {
    if (!onStartPage() || !engine().input().backUp()) return;
    // The menu is tested first, so it decides if both are active; with neither active the release
    // does nothing.
    if (menuPanel && menuPanel->activeInHierarchy())
        startSequence(morePanelActive());
    else if (moreGamesPanel && moreGamesPanel->activeInHierarchy())
        startSequence(morePanelInactive());
}

void More_Games::moreOk() {
    playBubblePop();
    startSequence(morePanelInactive());
}

void More_Games::moreClose() {
    playBubblePop();
    startSequence(morePanelInactive());
    engine().requestQuit();
}

void More_Games::playBubblePop() { CommonUtil::playBubblePop(engine(), bubblePop); }

eng::Sequence More_Games::morePanelActive() {
    co_await eng::WaitSeconds{0.1};
    if (auto* a = moreanim.get()) {
        a->setEnabled(true);
        a->play(anim::kPanelIn);
    }
    if (menuPanel) menuPanel->setActive(false);
    if (moreGamesPanel) moreGamesPanel->setActive(true);
}

eng::Sequence More_Games::morePanelInactive() {
    if (auto* a = moreanim.get()) a->play(anim::kPanelOut);
    if (moreGamesPanel) moreGamesPanel->setActive(false);
    if (menuPanel) menuPanel->setActive(true);
    co_await eng::WaitSeconds{1};
}

} // namespace game
