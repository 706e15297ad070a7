// SPDX-License-Identifier: MIT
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
    eng::Handle<eng::SceneObject> arrowText;
    eng::Handle<eng::SceneObject> scoreText;
    eng::Handle<eng::SceneObject> bestText;   // "Best: N", hidden with the counters
    eng::Handle<eng::SceneObject> streakText; // "N in a row", hidden when the game ends
    eng::Handle<eng::SceneObject> blackTransparentBG;
    eng::SpriteRef inactiveLifeSprite;
    eng::SpriteRef activeSprite;
    int totalLifesCount = 3;
    eng::Handle<eng::UiImage> life1, life2, life3;
    eng::Handle<eng::SceneObject> l1, l2, l3;
    eng::Handle<eng::SceneObject> scorePanel;
    eng::Handle<eng::SceneObject> rateUsPanel;
    eng::Handle<eng::Animator> scorePanelAnim;
    eng::Handle<eng::Animator> rateUsPanelAnim;
    OwnedAd<sdk::InterstitialAd> interstitial; // this game scene's game-end interstitial
    bool adShow1 = true;                       // false while the app is paused

    // Judges the shot that just ended: a miss costs a life; spent lives or arrows end the game.
    void checkArrowsNumber();
    void reviveOptions();
    // Puts a revived game back on screen (the revive has already added its arrows and life).
    void resumeGame();
    void lifeImagesInactive();
    void showGameOver();
    void closeScorePanel();
    void showRateUs();
    void menu();
    void retry();

    void requestInterstitial();
    // Shows the interstitial when it has loaded and the app is in the foreground.
    void showInterstitial();
    void handleInterstitialLoaded();
    void handleInterstitialFailedToLoad(const sdk::AdFailedToLoadEventArgs& args);
    void handleInterstitialClosed();
    void onPause(bool paused) override;

    void onCreate() override;
    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence animScorePanel();
    eng::Sequence animScorePanelOut();
    eng::Sequence animRateUsPanelIn();
    eng::Sequence animRateUsPanelOut();
    eng::Sequence animMenuPanelOut();
    eng::Sequence animRetryPanelOut();
    // The score panel or the rate-us panel scaling in or out, as a sequence that ends at the
    // next frame.
    eng::Sequence panelSequence(bool in, bool rateUs);
};

} // namespace game
