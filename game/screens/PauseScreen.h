// The player's pause, shown: while the player has paused the game in a window (its pause key,
// a pad's Start) a dimmed screen saying so, and naming the key that goes on, lies over
// everything, and it goes when the game goes on. A window gone from the screen (minimised, hidden) pauses the game too,
// and shows nothing: no frame of it is seen.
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

    // The screen made at the first pause; null before it.
    eng::SceneObject* screen() const { return screen_.get(); }
    bool shown() const;

private:
    void follow();
    void show(bool shown);

    eng::Handle<eng::SceneObject> screen_;
};

} // namespace game
