// SPDX-License-Identifier: MIT
// What a component's contact callback is told: the object struck, its tag and name,
// and where the two colliders touch (world units). Delivered after the world step.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace eng {

class SceneObject;
class Collider;

struct Contact {
    // The object of the body the struck collider hangs on, else the collider's own object.
    Handle<SceneObject> struck;
    std::string tag;
    std::string name;
    std::vector<Vec2> points;
    Vec2 normal;
    Handle<Collider> ownCollider;
    Handle<Collider> otherCollider;
};

} // namespace eng
