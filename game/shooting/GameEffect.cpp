// SPDX-License-Identifier: MIT
#include "game/shooting/GameEffect.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"

namespace game {

// Clears the Animator's "Show" flag; an object without an Animator is left as it is.
void GameEffect::hide() {
    if (auto* animator = object().getComponent<eng::Animator>()) animator->setBool("Show", false);
}

} // namespace game
