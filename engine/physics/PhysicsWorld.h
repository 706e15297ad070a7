// SPDX-License-Identifier: MIT
// The 2D physics world of one engine, on Box2D 2.4. Bodies and colliders are components
// (Body, BoxCollider, CircleCollider, PolygonCollider) that register here.
//
// The engine calls, for each fixed step: every component's physics step, then step(), then
// deliverContacts(). Contacts that began during the world step are queued and delivered
// only after it has returned; body type changes, moves and removals asked for while the
// world is locked are applied after the step.
//
// Object poses are the truth, except for what the simulation moves: before the world step
// every body takes its object's world x, y and z angle when the game changed them; after it,
// moving bodies write theirs back (the object's z position and x/y angles stay).
// A contact's normal points from the struck collider toward the receiving one.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class b2Body;
class b2World;

namespace eng {

class Body;
class Collider;
class Engine;
class SceneObject;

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

    // How a moving body's object, and everything under it, is drawn between physics steps: one
    // rigid move from where the objects are to their pose interpolated between the last two
    // steps, alpha (0..1) of the way from the one before to the last, turning the short way
    // round. Its position and its turn are each left as they are when no step changed them
    // or the game has set them since (a pinned arrow; a flying one the game turns along its
    // path). Drawing only: the game's state never sees it.
    struct DrawnPose {
        Vec2 pivot;     // the moved object's own world position, which the turn is about
        Vec2 shift;     // from its position to where it is drawn
        float turn = 0; // degrees, counter-clockwise
        // Where a world point of the object or its children is drawn.
        Vec3 apply(Vec3 p) const;
    };
    DrawnPose drawnPose(const SceneObject& object, float alpha) const;

    // Where `body`, at rest at `start` and pushed by `force` over the next world step, is after
    // each of the next `steps` steps of dt when it flies free (strikes nothing): Box2D's own
    // integration of a dynamic body, step by step (the world's gravity times the body's scale,
    // its linear damping, the largest move a step allows), in the same float arithmetic, so
    // the points are where the world will put it. The body's mass and drag are its fields.
    // Written into `path` (its room kept, so a guide redrawn every frame allocates nothing).
    void flightPath(const Body& body, Vec2 start, Vec2 force, float dt, int steps, std::vector<Vec2>& path) const;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    b2World& world();

    struct Impl;
    Impl& impl() { return *impl_; }

    // --- for Body and Collider

    // An object's pose as physics last read or wrote it, so only the game's own moves are
    // copied into the body.
    struct PoseTrack {
        Vec2 position;
        float angle = 0; // degrees, as the object reports it
        bool known = false;
        // The object's pose stamp and the engine's structure version when it was read: while
        // both hold, the object has not moved and nothing needs reading.
        std::uint64_t stamp = 0;
        std::uint64_t structure = 0;
        bool current(const SceneObject& object) const;
    };
    // Puts the body at its object's world pose if the object moved since the track was taken.
    static void followObject(b2Body& body, const SceneObject& object, PoseTrack& track);
    // Whether the body is the same at any angle: it cannot turn, and every shape of it is a
    // circle round its origin (an arrow's tip). Only its position then follows its object.
    static bool sameAtAnyAngle(const b2Body& body);
    static PoseTrack readPose(const SceneObject& object);
    // Whether a vector given to a body is a number; a warning names the object when it is not.
    static bool acceptable(const SceneObject& object, Vec2 value, const char* what);

    void addBody(Body& body);
    void removeBody(Body& body);
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    // Bodies and colliders at rest are passed over by the steps until something may have
    // changed them: a body asleep (or static) whose object has not moved rests until its
    // object or a parent moves, the game changes it, or a touch begins or ends on it; a
    // collider found as it was rests until it or a parent moves (up to its body), a scale
    // changes, or the scene's structure changes.
    void wakeBody(Body& body);
    void wakeCollider(Collider& collider);
    // Runs fn now, or after the world step when asked from inside it; dropped if owner is gone by then.
    void whenUnlocked(const Identity& owner, std::function<void()> fn);

private:
    void runDeferred();
    // After a step: the bodies that have come to rest leave the steps' walks.
    void restBodies();
    template <class T>
    static void insertBySerial(std::vector<T*>& list, T& item);
    // Takes a resting body or collider back into the steps' walk; false when it was not resting.
    template <class T>
    static bool endRest(T& item, std::vector<T*>& walked);

    Engine& engine_;

    std::unique_ptr<Impl> impl_;
};

// A link to Box2D objects that a copied component must not share: copies start empty.
template <class T>
struct Unshared {
    T value{};
    Unshared() = default;
    Unshared(const Unshared&) {}
    Unshared& operator=(const Unshared&) { return *this; }
    T* operator->() { return &value; }
    const T* operator->() const { return &value; }
};

} // namespace eng
