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
    eng::Handle<eng::SoundSource> MenuBackgroundSound;

    void LoadGame();
    void LoadHowToPlay();
    void LoadMenu();
    void LoadScore();
    void PlayBubblePop();

    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Sequence Load_Game();
    eng::Sequence Load_How_ToPlay();
    eng::Sequence Load_Menu();
};

} // namespace game
