// SPDX-License-Identifier: MIT
#include "game/play/GameManager.h"

#include <exception>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/promotion/CrossPromotionAds.h"
#include "game/promotion/StreamVideo.h"
#include "game/shooting/ArrowHead.h"
#include "game/shooting/BowController.h"
#include "game/shooting/Target.h"

namespace game {

namespace {

// Does nothing when the handle is empty, so callers can pass scene objects that were not found or
// are gone.
void setActive(const eng::Handle<eng::SceneObject>& object, bool active) {
    if (auto* o = object.get()) o->setActive(active);
}

void showSprite(const eng::Handle<eng::UiImage>& image, const eng::SpriteRef& sprite) {
    if (auto* i = image.get()) i->sprite = sprite;
}

// A panel scaling in (its animator woken) as it shows, or out as it hides.
void panelIn(const eng::Handle<eng::Animator>& animator, const eng::Handle<eng::SceneObject>& panel) {
    // The animator may still be disabled from onFirstEnabled, so it is enabled before it is asked
    // to play.
    if (auto* a = animator.get()) {
        a->setEnabled(true);
        a->play(anim::kPanelIn);
    }
    setActive(panel, true);
}

void panelOut(const eng::Handle<eng::Animator>& animator, const eng::Handle<eng::SceneObject>& panel) {
    if (auto* a = animator.get()) a->play(anim::kPanelOut);
    setActive(panel, false);
}

} // namespace

void GameManager::onCreate() {
    Context& game = context(engine());
    if (!game.gameManager) game.gameManager = this;
}

void GameManager::onFirstEnabled() {
    Context& game = context(engine());
    engine().screen().keepAwake = true;
    game.lifeCount = totalLifesCount;
    requestInterstitial();
    if (!game.gameManager) game.gameManager = this;
    // The life objects are looked up by name once per scene. One that is missing leaves its
    // handles null, and setActive and showSprite skip those.
    l1 = engine().find(name::kLife1);
    l2 = engine().find(name::kLife2);
    l3 = engine().find(name::kLife3);
    life1 = l1 ? l1->getComponent<eng::UiImage>() : nullptr;
    life2 = l2 ? l2->getComponent<eng::UiImage>() : nullptr;
    life3 = l3 ? l3->getComponent<eng::UiImage>() : nullptr;
    scorePanelAnim = scorePanel ? scorePanel->getComponent<eng::Animator>() : nullptr;
    // Kept off so that the score panel does not animate until panelIn enables it.
    if (scorePanelAnim) scorePanelAnim->setEnabled(false);
    rateUsPanelAnim = rateUsPanel ? rateUsPanel->getComponent<eng::Animator>() : nullptr;
}

void GameManager::onFrame() {
    // The back key closes the rate-us panel only while it lies over a visible score panel; in
    // other states this component ignores the key.
    if (engine().input().backDown() && scorePanel && scorePanel->activeInHierarchy() && rateUsPanel &&
        rateUsPanel->activeInHierarchy())
        startSequence(animRateUsPanelOut());
}

void GameManager::checkArrowsNumber() {
    Context& game = context(engine());
    // A hit costs no life but still goes on to the check below, since it may have used the last
    // arrow.
    if (!game.arrowCollided) {
        --game.lifeCount;
        eng::Log::info(logText::kLifeLost + std::to_string(game.lifeCount));
        lifeImagesInactive();
    }
    // The game goes on while both counts are nonzero: a miss that takes lives from 2 to 1 with 4
    // arrows left returns here.
    if (game.numberOfArrows() != 0 && game.lifeCount != 0) return;

    // A failure to save is logged and swallowed, so the game still reaches its revive offer or
    // score panel.
    try {
        game.saveNewScore();
    } catch (const std::exception& e) {
        eng::Log::error(e.what());
    }
    if (auto* target = game.target.get()) target->setTargetPosition();
    if (auto* bow = game.bowController.get()) bow->hideBow();
    // resumeGame shows some of these again, so an object added to this list may have to be added
    // there too.
    for (auto* o : {&menuButton, &arrowText, &scoreText, &bestText, &streakText, &l1, &l2, &l3}) setActive(*o, false);

    // A revive is offered only when arrows remain: 0 lives with 4 arrows gets the offer, while
    // missing with the last arrow on the last life leaves 0 and 0 and goes to the score panel.
    if (game.lifeCount == 0 && game.numberOfArrows() >= 1)
        reviveOptions();
    else if (game.numberOfArrows() <= 0)
        startSequence(animScorePanel());
}

void GameManager::reviveOptions() {
    // The log text is the design's own; log readers look for it as it stands.
    eng::Log::info(logText::kReviveOffered);
    if (auto* video = context(engine()).streamVideo.get()) video->showCrossPromotionVideoPopupUI();
}

// Relies on the caller having raised the counts already, as RewardVideoAds::continueGame does;
// this method changes only the scene and the revive key.
void GameManager::resumeGame() {
    Context& game = context(engine());
    if (auto* target = game.target.get()) target->setTargetPositionNew();
    if (auto* bow = game.bowController.get()) {
        bow->unhideBow();
        // A game that ended on a shot stuck in the target has no arrow on the bow; without one
        // the revived game could never shoot again.
        if (!bow->currentArrow) bow->createArrow();
    }
    // Of the life images only the first comes back, because a revive gives a single life; l2, l3
    // and the streak text stay hidden.
    for (auto* o : {&menuButton, &arrowText, &scoreText, &bestText, &l1}) setActive(*o, true);
    // lifeImagesInactive gave this image the inactive sprite when the count reached 0, so it has
    // to be switched back.
    showSprite(life1, activeSprite);
    // continueGame has already cleared the key; clearing it here as well keeps a resume from any
    // other caller from leaving a revive pending.
    engine().store().setInt(key::kReviveGame, 0);
    if (auto* video = game.streamVideo.get()) video->hideCrossPromotionVideoPopupUI(true);
}

void GameManager::requestInterstitial() {
    interstitial.ad = std::make_unique<sdk::InterstitialAd>(engine(), interstitialUnitId(engine().settings()));
    // Handlers are bound before LoadAd so that no result is missed, and weakly because the network
    // may report after this scene is gone.
    interstitial->OnAdLoaded = eng::bindWeak(*this, &GameManager::handleInterstitialLoaded);
    interstitial->OnAdFailedToLoad = eng::bindWeak(*this, &GameManager::handleInterstitialFailedToLoad);
    interstitial->OnAdClosed = eng::bindWeak(*this, &GameManager::handleInterstitialClosed);
    interstitial->LoadAd(sdk::AdRequest::Builder().Build());
}

void GameManager::showInterstitial() {
    eng::Log::info(logText::kInterstitialShow);
    const auto* promotions = context(engine()).crossPromotionAds.get();
    // If one of these conditions fails the call shows nothing and does not wait, so the game goes
    // on without an ad. A missing promotions component counts as a reason not to show.
    if (interstitial && interstitial->IsLoaded() && promotions && !promotions->isPaused && adShow1)
        interstitial->Show();
}

void GameManager::handleInterstitialLoaded() { eng::Log::info(logText::kInterstitialLoaded); }

void GameManager::handleInterstitialFailedToLoad(const sdk::AdFailedToLoadEventArgs& args) {
    eng::Log::info(logText::kInterstitialFailed + args.Message);
}

// Only logs: unlike the rewarded ad, closing this one requests no successor. The next game scene
// asks for its own in onFirstEnabled.
void GameManager::handleInterstitialClosed() { eng::Log::info(logText::kInterstitialClosed); }

void GameManager::onPause(bool paused) {
    if (paused) {
        adShow1 = false;
        eng::Log::info(logText::kInBackground);
    } else {
        adShow1 = true;
    }
}

void GameManager::lifeImagesInactive() {
    // Expects the count after the loss, so the images go out from the third to the first: falling
    // from 3 to 2 changes life3, and reaching 0 changes life1. Other counts leave the images as
    // they are.
    switch (context(engine()).lifeCount) {
    case 2: showSprite(life3, inactiveLifeSprite); break;
    case 1: showSprite(life2, inactiveLifeSprite); break;
    case 0: showSprite(life1, inactiveLifeSprite); break;
    default: break;
    }
}

void GameManager::showGameOver() { startSequence(animScorePanel()); }
void GameManager::closeScorePanel() { startSequence(animScorePanelOut()); }
void GameManager::showRateUs() { startSequence(animRateUsPanelIn()); }
void GameManager::menu() { startSequence(animMenuPanelOut()); }
void GameManager::retry() { startSequence(animRetryPanelOut()); }

eng::Sequence GameManager::panelSequence(bool in, bool rateUs) {
    // Both references name members of this component rather than locals, so they do not dangle
    // when the sequence is suspended.
    const auto& animator = rateUs ? rateUsPanelAnim : scorePanelAnim;
    const auto& panel = rateUs ? rateUsPanel : scorePanel;
    if (in)
        panelIn(animator, panel);
    else
        panelOut(animator, panel);
    // The co_await is also what makes this function a coroutine; without one the body would have
    // to return a Sequence itself.
    co_await eng::WaitSeconds{0};
}

// The first flag chooses in or out, the second the rate-us panel instead of the score panel, so
// (false, true) moves the rate-us panel out.
eng::Sequence GameManager::animScorePanel() { return panelSequence(true, false); }
eng::Sequence GameManager::animScorePanelOut() { return panelSequence(false, false); }
eng::Sequence GameManager::animRateUsPanelIn() { return panelSequence(true, true); }
eng::Sequence GameManager::animRateUsPanelOut() { return panelSequence(false, true); }

eng::Sequence GameManager::animMenuPanelOut() {
    setActive(scorePanel, false);
    setActive(blackTransparentBG, false);
    // Stored before the scene change, so the value is already there when the start page loads.
    engine().store().setInt(key::kCameFromGamePlay, 1);
    // The panel and its backdrop are hidden first, and the scene is replaced 0.2 seconds later.
    co_await eng::WaitSeconds{0.2};
    engine().loadScene(kStartPageScene);
}

eng::Sequence GameManager::animRetryPanelOut() {
    setActive(scorePanel, false);
    setActive(blackTransparentBG, false);
    co_await eng::WaitSeconds{0.5};
    // Loading the game scene again gives a retry a fresh GameManager, which sets the lives and
    // requests an interstitial anew. No came-from-game mark is stored, since the start page is not
    // visited.
    engine().loadScene(kGameScene);
}

} // namespace game
