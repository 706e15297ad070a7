// SPDX-License-Identifier: MIT
#include "game/widgets/LoadingCircle.h"

#include "engine/core/Engine.h"
#include "engine/ui/UiRect.h"
#include "game/widgets/TurnAboutZ.h"

namespace game {

// Spins the object in rectComponent, falling back to its own object if that has a UiRect; with
// neither, onFrame does nothing.
void LoadingCircle::onFirstEnabled() {
    if (!rectComponent && object().getComponent<eng::UiRect>()) rectComponent = &object();
}

void LoadingCircle::onFrame() {
    if (auto* r = rectComponent.get()) turnAboutZ(*r, -(rotateSpeed * engine().time().deltaTime));
}

} // namespace game
