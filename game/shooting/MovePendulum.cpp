// SPDX-License-Identifier: MIT
#include "game/shooting/MovePendulum.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace game {

void MovePendulum::onFirstEnabled() {
    const eng::Vec3 e = object().eulerAngles();
    qStart = eng::Quat::fromEuler(e.x, e.y, angle);
    qEnd = eng::Quat::fromEuler(e.x, e.y, -angle);
}

void MovePendulum::onFrame() {
    startTime += engine().time().deltaTime;
    const float w = (std::sin(startTime * speed + 1.5707964f) + 1.0f) * 0.5f;
    // Component-wise blend, then normalised; flip qEnd when the two lie in opposite hemispheres.
    eng::Quat b = qEnd;
    if (qStart.x * b.x + qStart.y * b.y + qStart.z * b.z + qStart.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    const eng::Quat q{qStart.x + (b.x - qStart.x) * w, qStart.y + (b.y - qStart.y) * w, qStart.z + (b.z - qStart.z) * w,
                      qStart.w + (b.w - qStart.w) * w};
    object().setRotation(q.normalized());
}

} // namespace game
