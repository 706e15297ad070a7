// SPDX-License-Identifier: MIT
// The player's bow: reads the first touch (or the mouse), turns the bow to aim between
// -20 and 60 degrees, pulls the arrow against the string, and launches it in the physics
// step after the release. The keys do the same: Up/W and Down/S aim, a held Space draws and
// its release shoots, through the same steps as a drag; a gamepad's trigger draws as far as it
// is pressed and shoots when let go. It also makes every new arrow from the arrow template.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "game/screens/KeyBindings.h"

namespace game {

class Arrow;
class BowRope;

class BowController : public eng::ComponentOf<BowController> {
public:
    static constexpr float kMinAngle = -20;
    static constexpr float kMaxAngle = 60;
    static constexpr float kAimOffset = 90;
    static constexpr float kMinLaunchForce = 150;
    // Keys: the aim turns this fast while Up/W or Down/S is held, and a held Space pulls the
    // string from its rest to a full draw (these distances from the bow) in kKeyDrawSeconds.
    static constexpr float kKeyTurnDegreesPerSecond = 60;
    static constexpr float kKeyRestPull = 0.2f;
    static constexpr float kKeyFullPull = 1.0f;
    static constexpr float kKeyDrawSeconds = 0.7f;
    // A pad's trigger draws as far as it is pressed; below this it is let go (a shot).
    static constexpr float kTriggerDeadzone = 0.05f;
    // An aim pushed past a limit tints the bow this long, so the player sees why it stops.
    static constexpr float kLimitCueSeconds = 0.25f;
    static constexpr eng::Color kLimitTint{1.0f, 0.55f, 0.45f, 1};

    eng::Handle<eng::SceneObject> bowArrowTemplate;
    eng::Handle<eng::SceneObject> currentArrow;
    float angle = 0;
    eng::Vec3 clickPosition;
    eng::Handle<eng::SceneObject> clickLimitPoint;
    eng::Vec3 direction;
    eng::Vec3 tempEulerAngle;
    eng::Vec2 arrowForce;
    bool clickBegan = false;
    // Spelt as the game's design spells it, on purpose (see game/README.md).
    bool launchRequested = false;
    eng::Vec3 distance;
    eng::Vec3 arrowPosition;
    eng::Touch screenTouch;
    bool mobilePlatform = false;
    eng::SoundClipRef arrowSwooshSFX;
    eng::Handle<Arrow> arrowComponent;
    eng::Handle<BowRope> bowRopeComponent;
    eng::Handle<eng::SceneObject> arrowParent;
    eng::Handle<eng::SceneObject> ropeTransform;
    bool clickPosMoved = false;
    bool isArrowPull = false;
    // The keys hold the bow: from their first use while no drag is on, to Space's release.
    bool keysHold = false;
    float keyAngle = 0;    // the keys' aim, degrees
    float keyDrawTime = 0; // seconds Space has been held
    float keyPull = 0;     // the last pull the keys or the trigger held
    bool triggerDrawing = false;
    BoundKeys boundKeys;        // the keys as the player bound them, read again after a setting changes
    double limitReachedAt = -1; // engine time an aim last ran against a limit
    // Whether the bow shows the limit cue now.
    bool showingLimit() const;

    // The aim angle for a touch at dx, dy from the bow: 0 straight left, 45 down-left.
    static float aimAngle(float dx, float dy);

    // Makes the next arrow on the bow if arrows are left.
    void createArrow();
    void hideBow();
    void unhideBow();

    void onFirstEnabled() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onAfterFrame() override;

private:
    void onClickBegan(eng::Vec3 pos);
    void onClickMoved(eng::Vec3 pos);
    void onClickReleased(eng::Vec3 pos);
    // The drag's steps at a world point, which the keys use too.
    void pullTo(eng::Vec3 world);
    void releaseAt(eng::Vec3 world);
    // Keys aim, draw and shoot; true while they hold the bow (the mouse then waits).
    bool keyAim(const eng::Input& input);
    // Where a drag would hold the string for the keys' aim and pull.
    eng::Vec3 keyPullPoint(float pull) const;
    void launchTheArrow();
    eng::Vec3 toWorld(eng::Vec3 screen) const;
};

} // namespace game
