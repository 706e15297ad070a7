// SPDX-License-Identifier: MIT
// The player's pause, shown: while the player has paused the game (in a window its pause key
// or a pad's Start; in any run the HUD's pause button) a dimmed screen saying so, and naming
// the key that goes on, lies over everything, with Resume and Menu, and it goes when the game
// goes on. A window gone from the screen (minimised, hidden) pauses the game too, and shows
// nothing: no frame of it is seen.
//
// The game asks the runner for the pause and for its end (Screen::playerPauseAsked); the
// runner answers after the frame that asked, as it answers the pause key, and runs no game
// time while the pause stands. Menu leaves for the start page as the back key leaves a game
// in play: at once, with nothing saved (the records are saved only when a game ends). On the
// start page itself it is not shown.
//
// The screen is made from the scene's template at the first pause, as the last of the
// persistent scene's objects, so it covers whatever is up then (a panel, a toast, an ad); it
// is kept for the run. One lives for the run: the first one made keeps its object across
// scenes; any later one (each scene carries one) removes its own object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"

namespace game {

class PauseScreen : public eng::ComponentOf<PauseScreen> {
public:
    // The screen as the scene built it, inactive: copied at the first pause, never shown itself.
    eng::Handle<eng::SceneObject> screenTemplate;

    void onCreate() override;
    // A pause arrives before the frame's input is read, so a press made with the pause key
    // lands on the screen, as it would with the screen already up.
    void onPause(bool paused) override;
    // The player's pause toggled while the window is away comes with no pause of the game (it
    // is paused already): the frame step follows it, woken by the change.
    void onFrame() override;

    // The HUD's pause button: asks the runner for the player's pause.
    static void pause(eng::Engine& engine);
    // Resume: asks the runner to go on, from where the pause began.
    static void resume(eng::Engine& engine);
    // Menu: goes on and leaves for the start page.
    static void leaveForStartPage(eng::Engine& engine);

    // The screen made at the first pause; null before it.
    eng::SceneObject* screen() const { return screen_.get(); }
    bool shown() const;

private:
    void follow();
    void show(bool shown);

    eng::Handle<eng::SceneObject> screen_;
};

} // namespace game
