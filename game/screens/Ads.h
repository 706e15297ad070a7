// SPDX-License-Identifier: MIT
// The player's choices at the end of a game: ending it from the revive offer, accepting the
// revive (the rewarded video), leaving the score panel with a click, the rate-us panel, and
// the back key's release in every state of the game scene.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class Ads : public eng::ComponentOf<Ads> {
public:
    eng::SoundClipRef bubblePop;
    eng::Handle<eng::SceneObject> gameOverPanel;
    eng::Handle<eng::SceneObject> rateUsPanel;
    eng::Handle<eng::SceneObject> revivePanel;

    void endTheGame();
    void continueGamePlay();
    void exitScoreMenu();
    void exitScoreRetry();
    void showRateUs();
    void playBubblePop();

    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence exitScoreMenuSequence();
    eng::Sequence exitScoreRetrySequence();
};

} // namespace game
