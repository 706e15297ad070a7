// SPDX-License-Identifier: MIT
// A 2D rigid body on its scene object; the colliders of the object and its children hang on it.
// Set the fields before the object is activated: the body is made when the component is enabled.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Watched.h"
#include "engine/physics/PhysicsWorld.h"

#include <cstdint>

class b2Body;

namespace eng {

enum class BodyType { Dynamic, Kinematic, Static };

class Body : public ComponentOf<Body> {
public:
    BodyType type = BodyType::Dynamic;
    float mass = 1; // whatever the collider shapes; their centroid is kept
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0.05f;
    bool bullet = false; // continuous collision against dynamic bodies too
    bool fixedRotation = false;

    void setType(BodyType newType);
    BodyType bodyType() const { return type; }
    bool isKinematic() const { return type == BodyType::Kinematic; }

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const; // degrees per second, counter-clockwise
    // A force in newtons over the next world step.
    void addForce(Vec2 force);
    void addImpulse(Vec2 impulse);

    // Whether the physics steps pass the body over for now: asleep or static, and not moved
    // since (see PhysicsWorld::wakeBody). Its velocity is zero until it wakes.
    bool resting() const { return link_->resting; }
    // Wakes `component` in `stage` when the body stops resting, or is disabled or removed.
    void wakeOnChange(Component& component, Component::Stage stage);

    void onEnabled() override;
    void onDisabled() override;
    void onRemoved() override;
    void onWatchedPoseChanged() override;

private:
    friend class Collider;
    friend class PhysicsWorld;

    struct Link {
        b2Body* body = nullptr;
        PhysicsWorld::PoseTrack track;
        bool registered = false;
        std::uint64_t serial = 0; // the order it came in, which the steps keep
        bool resting = false;
        WakeList waiting; // woken with the body
    };

    b2Body* b2() const { return link_->body; }
    // Box2D derives mass from fixture densities; the game asks for a fixed mass instead.
    void applyMass();
    void refreshColliders(const SceneObject& from);

    Unshared<Link> link_;
};

} // namespace eng
