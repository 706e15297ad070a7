#include "game/promotion/More_Games.h"

#include "engine/core/Engine.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

bool More_Games::onStartPage() const { return engine().scene().buildIndex() == kStartPageScene; }

void More_Games::onFirstEnabled() {
    if (!onStartPage()) return;
    moreanim = MoreGamesPanel ? MoreGamesPanel->getComponent<eng::Animator>() : nullptr;
    if (moreanim) moreanim->setEnabled(false);
}

void More_Games::onFrame() {
    if (!onStartPage() || !engine().input().backUp()) return;
    if (MenuPanel && MenuPanel->activeInHierarchy())
        startSequence(MorePanelActive());
    else if (MoreGamesPanel && MoreGamesPanel->activeInHierarchy())
        startSequence(MorePanelInactive());
}

void More_Games::MoreOk() {
    PlayBubblePop();
    startSequence(MorePanelInactive());
}

void More_Games::MoreClose() {
    PlayBubblePop();
    startSequence(MorePanelInactive());
    engine().requestQuit();
}

void More_Games::PlayBubblePop() {
    CommonUtil::PlayBubblePop(engine(), bubblePop);
}

eng::Sequence More_Games::MorePanelActive() {
    co_await eng::WaitSeconds{0.1};
    if (auto* a = moreanim.get()) {
        a->setEnabled(true);
        a->play(anim::kPanelIn);
    }
    if (MenuPanel) MenuPanel->setActive(false);
    if (MoreGamesPanel) MoreGamesPanel->setActive(true);
}

eng::Sequence More_Games::MorePanelInactive() {
    if (auto* a = moreanim.get()) a->play(anim::kPanelOut);
    if (MoreGamesPanel) MoreGamesPanel->setActive(false);
    if (MenuPanel) MenuPanel->setActive(true);
    co_await eng::WaitSeconds{1};
}

} // namespace game
