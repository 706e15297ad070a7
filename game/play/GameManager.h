// Runs one game in the game scene: owns the lives and their images, judges every finished
// shot, ends the game when lives or arrows are spent (revive offer or score panel), resumes
// a revived game, and moves the score and rate-us panels in and out.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiImage.h"
#include "game/ads/AdUnits.h"
#include "sdk/AdNetwork.h"

namespace game {

class GameManager : public eng::ComponentOf<GameManager> {
public:
    eng::Handle<eng::SceneObject> menuButton;
    eng::Handle<eng::SceneObject> ArrowText;
    eng::Handle<eng::SceneObject> ScoreText;
    eng::Handle<eng::SceneObject> BlackTransferentBG;
    eng::SpriteRef InActiveLifeSprite;
    eng::SpriteRef activeSprite;
    int totalLifesCount = 3;
    eng::Handle<eng::UiImage> life1, life2, life3;
    eng::Handle<eng::SceneObject> l1, l2, l3;
    eng::Handle<eng::SceneObject> scorePanel;
    eng::Handle<eng::SceneObject> rateUsPanel;
    eng::Handle<eng::Animator> ScorePanelAnim;
    eng::Handle<eng::Animator> RateUsPanelAnim;
    OwnedAd<sdk::InterstitialAd> interstitial; // this game scene's game-end interstitial
    bool AddShow1 = true;                       // false while the app is paused

    // Judges the shot that just ended: a miss costs a life; spent lives or arrows end the game.
    void CheckArrowsNumber();
    void reviveOptions();
    // Puts a revived game back on screen (the revive has already added its arrows and life).
    void ResumeGame();
    void LifeImagesInactive();
    void LifeImagesActive();
    void showGameOver();
    void closeScorePanel();
    void ShowRateUs();
    void Menu();
    void Retry();

    void RequestInterstitial();
    // Shows the interstitial when it has loaded and the app is in the foreground.
    void ShowInterstitial();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const sdk::AdFailedToLoadEventArgs& args);
    void HandleInterstitialClosed();
    void onPause(bool paused) override;

    void onCreate() override;
    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence AnimScorePanel();
    eng::Sequence AnimScorePanelOut();
    eng::Sequence AnimRateUsPanelIn();
    eng::Sequence AnimRateUsPanelOut();
    eng::Sequence AnimMenuPanelOut();
    eng::Sequence AnimRetryPanelOut();
};

} // namespace game
