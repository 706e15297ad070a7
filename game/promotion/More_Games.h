// The more-games panel of the start page: the back key's release swaps the main menu and the
// more-games panel (each press also toggles the exit panel, see StartPage), MoreOk goes back
// to the menu and MoreClose ends the app.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class More_Games : public eng::ComponentOf<More_Games> {
public:
    eng::Handle<eng::SceneObject> MenuPanel;
    eng::Handle<eng::SceneObject> MoreGamesPanel; // carries an animator with "ScorePanelIn" and "ScorePanelOut"
    eng::Handle<eng::SceneObject> BlackTransferentBG;
    eng::SoundClipRef bubblePop; // optional

    // Back to the menu.
    void MoreOk();
    // Ends the app, as the quit helper does (settings flushed, the run's end written).
    void MoreClose();
    void PlayBubblePop();

    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence MorePanelActive();
    eng::Sequence MorePanelInactive();
    bool onStartPage() const;

    eng::Handle<eng::Animator> moreanim;
};

} // namespace game
