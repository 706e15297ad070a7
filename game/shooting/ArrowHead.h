// SPDX-License-Identifier: MIT
// The tip of every arrow: when it strikes an object tagged "TargetCollider" it pins the
// arrow, scores the ring that was hit (the centre ring also gives two arrows), shows the
// score-up effect, plays the impact and hands the finished shot to the game flow.
#pragma once

#include <string>

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteDisplay.h"

namespace game {

class ArrowHead : public eng::ComponentOf<ArrowHead> {
public:
    std::string collisionName;
    eng::Handle<eng::SceneObject> arrowTransform;
    eng::SoundClipRef arrowImpactSFX;
    eng::Handle<eng::SceneObject> plusArrowEffectObject;
    eng::Handle<eng::SceneObject> arrowUpObject;
    eng::Handle<eng::SceneObject> scoreUpObject;
    eng::SpriteRef plus50Sprite, plus40Sprite, plus30Sprite, plus20Sprite, plus10Sprite;
    eng::Handle<eng::SpriteDisplay> scoreSR;

    void onFirstEnabled() override;
    void onFrame() override;
    void onContact(const eng::Contact& contact) override;

private:
    // One arrow is judged once: a second report (two rings touched in one step) changes nothing.
    bool judged_ = false;
};

} // namespace game
