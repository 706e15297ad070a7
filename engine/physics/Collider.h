// SPDX-License-Identifier: MIT
// Collider shapes (box, circle, convex polygon) in the object's local space, scaled by its world
// scale. Each hangs on the nearest Body up its parents, else on a static body of its own.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsWorld.h"

#include <memory>
#include <vector>

class b2Body;
class b2Fixture;
class b2Shape;

namespace eng {

class Body;

// Maps a collider's local points into the frame of the Box2D body it hangs on.
struct LocalToBody {
    Vec2 origin, ex, ey;
    Vec2 apply(Vec2 p) const { return origin + ex * p.x + ey * p.y; }
    bool operator==(const LocalToBody&) const = default;
};

// An arrow's tip collider on a child object hangs on the arrow's body. Set the fields before the
// object is activated.
class Collider : public Component {
public:
    Vec2 offset;
    bool isSensor = false;
    float friction = 0.4f;
    float bounciness = 0;
    float density = 1;

    // The body this collider hangs on; nullptr when it has a static body of its own.
    Body* attachedBody() const;

    void onEnabled() override;
    void onDisabled() override;
    void onRemoved() override;
    void onWatchedPoseChanged() override;

protected:
    // The shape in the body's frame, or nullptr (after logging why) when it cannot be made.
    virtual std::unique_ptr<b2Shape> makeShape(const LocalToBody& toBody) const = 0;
    // A convex polygon from points already in the body's frame; nullptr when not convex or 3..8 points.
    std::unique_ptr<b2Shape> makePolygon(const std::vector<Vec2>& points) const;

private:
    friend class Body;
    friend class PhysicsWorld;

    struct Link {
        b2Fixture* fixture = nullptr;
        b2Body* ownBody = nullptr;
        Handle<Body> body;
        LocalToBody toBody;
        bool built = false; // made for `body` and `toBody` (the shape may have failed)
        PhysicsWorld::PoseTrack track;
        bool registered = false;
        // When the fixture was last checked against its body: the local poses between the
        // collider and its body's object, that object's scale, and the structure then. The
        // body's own moves leave the fixture as it is.
        std::uint64_t checkedPlace = 0, checkedScale = 0, checkedStructure = 0;
        // The body found in the parents, looked up again only when the scene's structure changed.
        Handle<Body> parentBody;
        std::uint64_t parentBodyVersion = 0;
        std::uint64_t serial = 0; // the order it came in, which the steps keep
        bool resting = false;
    };

    // Hangs the collider on the right body, remaking its fixture when the body or the
    // collider's pose relative to it changed. True when it found everything as it was.
    bool refresh();
    // Watches what would change the collider, to rest until it does; false when it cannot rest.
    bool restWatch();
    void detach();
    // The body is going away and takes the fixture with it.
    void forgetFixture();

    Unshared<Link> link_;
};

// Base for concrete colliders: supplies clone() through the copy constructor.
template <class T>
class ColliderOf : public Collider {
public:
    std::unique_ptr<Component> clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
};

class BoxCollider : public ColliderOf<BoxCollider> {
public:
    Vec2 size{1, 1};

protected:
    std::unique_ptr<b2Shape> makeShape(const LocalToBody& toBody) const override;
};

class CircleCollider : public ColliderOf<CircleCollider> {
public:
    float radius = 0.5f;

protected:
    std::unique_ptr<b2Shape> makeShape(const LocalToBody& toBody) const override;
};

// Convex, 3 to 8 points, either winding.
class PolygonCollider : public ColliderOf<PolygonCollider> {
public:
    std::vector<Vec2> points;

protected:
    std::unique_ptr<b2Shape> makeShape(const LocalToBody& toBody) const override;
};

} // namespace eng
