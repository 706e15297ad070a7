// SPDX-License-Identifier: MIT
#include "engine/render/LineDrawing.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace eng {

// Keeps a list of points whose access by index goes through one range check, which logs a warning
// and lets the caller carry on with a harmless result.
bool LineDrawing::inRange(int index) const {
    if (index >= 0 && index < positionCount()) return true;
    Log::warning("Line point " + std::to_string(index) + " is out of range (the line has " +
                 std::to_string(positionCount()) + ")");
    return false;
}

// A negative count is taken as 0 and empties the list.
void LineDrawing::setPositionCount(int count) { points_.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineDrawing::setPosition(int index, Vec3 position) {
    if (inRange(index)) points_[static_cast<std::size_t>(index)] = position;
}

Vec3 LineDrawing::position(int index) const {
    return inRange(index) ? points_[static_cast<std::size_t>(index)] : Vec3{};
}

Vec3 LineDrawing::worldPosition(int index) const {
    const Vec3 p = position(index);
    // For local points, a bad index gives the origin put through the object's transform.
    return useWorldSpace ? p : object().transformPoint(p);
}

} // namespace eng
