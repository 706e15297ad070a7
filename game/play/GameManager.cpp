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

void setActive(const eng::Handle<eng::SceneObject>& object, bool active) {
    if (auto* o = object.get()) o->setActive(active);
}

void showSprite(const eng::Handle<eng::UiImage>& image, const eng::SpriteRef& sprite) {
    if (auto* i = image.get()) i->sprite = sprite;
}

// A panel scaling in (its animator woken) as it shows, or out as it hides.
void panelIn(const eng::Handle<eng::Animator>& animator, const eng::Handle<eng::SceneObject>& panel) {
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

// The panel's scaling in or out as a sequence, which ends at the next frame.
eng::Sequence panelSequence(bool in, eng::Handle<eng::Animator> animator, eng::Handle<eng::SceneObject> panel) {
    if (in)
        panelIn(animator, panel);
    else
        panelOut(animator, panel);
    co_await eng::WaitSeconds{0};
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
    RequestInterstitial();
    if (!game.gameManager) game.gameManager = this;
    l1 = engine().find(name::kLife1);
    l2 = engine().find(name::kLife2);
    l3 = engine().find(name::kLife3);
    life1 = l1 ? l1->getComponent<eng::UiImage>() : nullptr;
    life2 = l2 ? l2->getComponent<eng::UiImage>() : nullptr;
    life3 = l3 ? l3->getComponent<eng::UiImage>() : nullptr;
    ScorePanelAnim = scorePanel ? scorePanel->getComponent<eng::Animator>() : nullptr;
    if (ScorePanelAnim) ScorePanelAnim->setEnabled(false);
    RateUsPanelAnim = rateUsPanel ? rateUsPanel->getComponent<eng::Animator>() : nullptr;
}

void GameManager::onFrame() {
    if (engine().input().backDown() && scorePanel && scorePanel->activeInHierarchy() && rateUsPanel &&
        rateUsPanel->activeInHierarchy())
        startSequence(AnimRateUsPanelOut());
}

void GameManager::CheckArrowsNumber() {
    Context& game = context(engine());
    if (!game.arrowCollided) {
        --game.lifeCount;
        eng::Log::info(logText::kLifeLost + std::to_string(game.lifeCount));
        LifeImagesInactive();
    }
    if (game.numberOfArrows() != 0 && game.lifeCount != 0) return;

    try {
        game.saveNewScore();
    } catch (const std::exception& e) {
        eng::Log::error(e.what());
    }
    if (auto* target = game.target.get()) target->SetTargetPositon();
    if (auto* bow = game.bowController.get()) bow->HideBow();
    for (auto* o : {&menuButton, &ArrowText, &ScoreText, &l1, &l2, &l3}) setActive(*o, false);

    if (game.lifeCount == 0 && game.numberOfArrows() >= 1)
        reviveOptions();
    else if (game.numberOfArrows() <= 0)
        startSequence(AnimScorePanel());
}

void GameManager::reviveOptions() {
    // The log text is the design's own; log readers look for it as it stands.
    eng::Log::info(logText::kReviveOffered);
    if (auto* video = context(engine()).streamVideo.get()) video->ShowCrossPromotionVideoPopupUI();
}

void GameManager::ResumeGame() {
    Context& game = context(engine());
    if (auto* target = game.target.get()) target->SetTargetPositonNew();
    if (auto* bow = game.bowController.get()) {
        bow->UnHideBow();
        // A game that ended on a shot stuck in the target has no arrow on the bow; without one
        // the revived game could never shoot again.
        if (!bow->currentArrow) bow->CreateArrow();
    }
    for (auto* o : {&menuButton, &ArrowText, &ScoreText, &l1}) setActive(*o, true);
    showSprite(life1, activeSprite);
    engine().store().setInt(key::kReviveGame, 0);
    if (auto* video = game.streamVideo.get()) video->HideCrossPromotionVideoPopupUI(true);
}

void GameManager::RequestInterstitial() {
    interstitial.ad = std::make_unique<sdk::InterstitialAd>(engine(), interstitialUnitId(engine().settings()));
    interstitial->OnAdLoaded = eng::bindWeak(*this, &GameManager::HandleInterstitialLoaded);
    interstitial->OnAdFailedToLoad = eng::bindWeak(*this, &GameManager::HandleInterstitialFailedToLoad);
    interstitial->OnAdClosed = eng::bindWeak(*this, &GameManager::HandleInterstitialClosed);
    interstitial->LoadAd(sdk::AdRequest::Builder().Build());
}

void GameManager::ShowInterstitial() {
    eng::Log::info(logText::kInterstitialShow);
    const auto* promotions = context(engine()).crossPromotionAds.get();
    if (interstitial && interstitial->IsLoaded() && promotions && !promotions->isPaused && AddShow1)
        interstitial->Show();
}

void GameManager::HandleInterstitialLoaded() { eng::Log::info(logText::kInterstitialLoaded); }

void GameManager::HandleInterstitialFailedToLoad(const sdk::AdFailedToLoadEventArgs& args) {
    eng::Log::info(logText::kInterstitialFailed + args.Message);
}

void GameManager::HandleInterstitialClosed() { eng::Log::info(logText::kInterstitialClosed); }

void GameManager::onPause(bool paused) {
    if (paused) {
        AddShow1 = false;
        eng::Log::info(logText::kInBackground);
    } else {
        AddShow1 = true;
    }
}

void GameManager::LifeImagesInactive() {
    switch (context(engine()).lifeCount) {
    case 2: showSprite(life3, InActiveLifeSprite); break;
    case 1: showSprite(life2, InActiveLifeSprite); break;
    case 0: showSprite(life1, InActiveLifeSprite); break;
    default: break;
    }
}

void GameManager::LifeImagesActive() {
    switch (context(engine()).lifeCount) {
    case 3: showSprite(life3, activeSprite); break;
    case 2: showSprite(life2, activeSprite); break;
    case 1: showSprite(life1, activeSprite); break;
    default: break;
    }
}

void GameManager::showGameOver() { startSequence(AnimScorePanel()); }
void GameManager::closeScorePanel() { startSequence(AnimScorePanelOut()); }
void GameManager::ShowRateUs() { startSequence(AnimRateUsPanelIn()); }
void GameManager::Menu() { startSequence(AnimMenuPanelOut()); }
void GameManager::Retry() { startSequence(AnimRetryPanelOut()); }

eng::Sequence GameManager::AnimScorePanel() { return panelSequence(true, ScorePanelAnim, scorePanel); }
eng::Sequence GameManager::AnimScorePanelOut() { return panelSequence(false, ScorePanelAnim, scorePanel); }
eng::Sequence GameManager::AnimRateUsPanelIn() { return panelSequence(true, RateUsPanelAnim, rateUsPanel); }
eng::Sequence GameManager::AnimRateUsPanelOut() { return panelSequence(false, RateUsPanelAnim, rateUsPanel); }

eng::Sequence GameManager::AnimMenuPanelOut() {
    setActive(scorePanel, false);
    setActive(BlackTransferentBG, false);
    engine().store().setInt(key::kCameFromGamePlay, 1);
    co_await eng::WaitSeconds{0.2};
    engine().loadScene(kStartPageScene);
}

eng::Sequence GameManager::AnimRetryPanelOut() {
    setActive(scorePanel, false);
    setActive(BlackTransferentBG, false);
    co_await eng::WaitSeconds{0.5};
    engine().loadScene(kGameScene);
}

} // namespace game
