// SPDX-License-Identifier: MIT
// The more-games panel of the start page: the back key's release swaps the main menu and the
// more-games panel (each press also toggles the exit panel, see StartPage), moreOk goes back
// to the menu and moreClose ends the app.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class More_Games : public eng::ComponentOf<More_Games> {
public:
    eng::Handle<eng::SceneObject> menuPanel;
    eng::Handle<eng::SceneObject> moreGamesPanel; // carries an animator with "ScorePanelIn" and "ScorePanelOut"
    eng::Handle<eng::SceneObject> blackTransparentBG;
    eng::SoundClipRef bubblePop; // optional

    // Back to the menu.
    void moreOk();
    // Ends the app, as the quit helper does (settings flushed, the run's end written).
    void moreClose();
    void playBubblePop();

    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence morePanelActive();
    eng::Sequence morePanelInactive();
    bool onStartPage() const;

    eng::Handle<eng::Animator> moreanim;
};

} // namespace game
