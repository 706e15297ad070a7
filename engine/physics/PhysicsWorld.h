// The 2D physics world of one engine, on Box2D 2.4. Bodies and colliders are components
// (Body, BoxCollider, CircleCollider, PolygonCollider) that register here.
//
// The engine calls, for each fixed step: every component's physics step, then step(), then
// deliverContacts(). Contacts that began during the world step are queued and delivered
// only after it has returned; body type changes, moves and removals asked for while the
// world is locked are applied after the step.
#pragma once

#include <memory>

#include "engine/core/Math.h"

class b2World;

namespace eng {

class Engine;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Brings bodies to their objects' poses, steps the world by dt, writes dynamic bodies'
    // poses back to their objects and queues the contacts that began.
    void step(float dt);
    // Calls onContact on the components of both objects of every queued contact, then
    // applies the changes requested meanwhile.
    void deliverContacts();
    bool locked() const;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    b2World& world();

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
