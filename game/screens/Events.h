// SPDX-License-Identifier: MIT
// Moves between the scenes from the menus, each move but the one to the score screen with a
// click and half a second for it to be heard; keeps the screen awake and the menu music in
// step with the sound switch.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Component.h"

namespace game {

class Events : public eng::ComponentOf<Events> {
public:
    eng::SoundClipRef bubblePop;
    eng::Handle<eng::SoundSource> menuBackgroundSound;

    void loadGame();
    void loadHowToPlay();
    void loadMenu();
    void loadScore();
    void playBubblePop();

    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence loadGameSequence();
    eng::Sequence loadHowToPlaySequence();
    eng::Sequence loadMenuSequence();
};

} // namespace game
