// SPDX-License-Identifier: MIT
// A polyline drawn as a strip whose width goes from startWidth at the first point to
// endWidth at the last (the bow's string, the aiming trail). Points are world positions,
// or local to the object when useWorldSpace is off.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace eng {

class LineDrawing : public ComponentOf<LineDrawing> {
public:
    float startWidth = 0.1f, endWidth = 0.1f; // world units across the strip
    Color color;                              // multiplied with the material's colour
    std::shared_ptr<Material> material;       // shared with copies of this drawing
    bool useWorldSpace = true;                // false: points move with the object
    int sortingOrder = 0;                     // higher draws later, on top

    // Number of points.
    int positionCount() const { return static_cast<int>(points_.size()); }
    // Grows (new points at the origin) or shrinks the point list.
    void setPositionCount(int count);
    // Sets point i; an index out of range is logged and ignored.
    void setPosition(int index, Vec3 position);
    // Point i as stored; the origin (and a warning) for an index out of range.
    Vec3 position(int index) const;
    // Point i in world space, whatever useWorldSpace says.
    Vec3 worldPosition(int index) const;
    // Every point as stored.
    const std::vector<Vec3>& points() const { return points_; }

private:
    bool inRange(int index) const;
    std::vector<Vec3> points_;
};

} // namespace eng
