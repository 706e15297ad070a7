// SPDX-License-Identifier: MIT
// Turns a UI or scene object about the screen axis by a number of degrees (counter-clockwise
// positive), the way both loading spinners turn.
#pragma once

#include "engine/core/SceneObject.h"

namespace game {

inline void turnAboutZ(eng::SceneObject& o, float degrees) {
    o.setLocalRotation(o.localRotation() * eng::Quat::aroundZ(degrees));
}

} // namespace game
