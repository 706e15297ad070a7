// SPDX-License-Identifier: MIT
// What a shot's end shows and plays beside its score: at a hit, a burst of sparks at the
// point of impact and a flash of the ring struck, both in the ring's colour, the score popup
// in that colour (the bullseye's with a spinning star behind it), and "N in a row" from the
// third hit in a row on; at a miss, its own sound and a "Miss" where the arrow left the field.
// It also keeps the play screen's "Best: N". None of it touches the score, the arrows or the
// lives. With reduced motion set, no bursts, flashes or stars.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiText.h"

namespace game {

class ShotFeedback : public eng::ComponentOf<ShotFeedback> {
public:
    // Hits in a row from which the run is shown.
    static constexpr int kStreakShown = 3;
    static constexpr float kBurstSeconds = 0.45f;
    static constexpr float kFlashSeconds = 0.3f;
    static constexpr float kFlourishSeconds = 0.8f;
    static constexpr float kMissSeconds = 0.9f;
    static constexpr float kMissRise = 40; // canvas units the "Miss" floats up as it fades

    // Templates, inactive; each effect is a copy. The burst's sparks are its children.
    eng::Handle<eng::SceneObject> burstTemplate;
    eng::Handle<eng::SceneObject> flashTemplate;    // a ring-shaped glow, scaled to the ring struck
    eng::Handle<eng::SceneObject> flourishTemplate; // the bullseye's star
    eng::Handle<eng::SceneObject> missTemplate;     // "Miss" on the play canvas
    eng::Handle<eng::SceneObject> canvas;           // the play canvas the "Miss" copies go on
    eng::Handle<eng::UiText> streakText;
    eng::Handle<eng::UiText> bestText;
    eng::SoundClipRef missSFX;

    // The colour of the ring worth `points` (10 to 50), as its picture shows it.
    static eng::Color ringColor(int points);

    // A hit on the ring worth `points` at `at`; `ring` is the ring's object, `popup` the score
    // popup just made for it (either may be missing).
    void hit(int points, eng::Vec3 at, eng::SceneObject* ring, eng::SceneObject* popup);
    // A shot that scored nothing; `at` is where it ended (the field's edge, or the board).
    void miss(eng::Vec3 at);
    // Hits in a row so far.
    int streak() const { return streak_; }
    // Shows the best score on the play screen.
    void showBest(int best);

    void onCreate() override;
    void onFirstEnabled() override;

private:
    void showStreak();
    // A copy of a template at a world point, removed after `seconds`.
    eng::SceneObject* spawn(const eng::Handle<eng::SceneObject>& tmpl, eng::Vec3 at, float seconds);

    int streak_ = 0;
};

} // namespace game
