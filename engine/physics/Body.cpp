// SPDX-License-Identifier: MIT
#include "engine/physics/Body.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

#include <box2d/box2d.h>
#include <cstdint>

namespace eng {

namespace {

b2BodyType toB2(BodyType type) {
    switch (type) {
    case BodyType::Dynamic: return b2_dynamicBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Static: return b2_staticBody;
    }
    return b2_staticBody;
}

} // namespace

// The field is set at once, so a body not yet made gets the type in onEnabled; an existing one
// changes through whenUnlocked, as Box2D allows no type change during a step.
void Body::setType(BodyType newType) {
    type = newType;
    if (!b2()) return;
    engine().physics().whenUnlocked(*this, [this, newType] {
        // Asked again because onRemoved may have destroyed the body by the time this runs.
        if (!b2()) return;
        b2()->SetType(toB2(newType));
        // SetType recomputes the mass from the fixtures, which would lose the mass set here.
        applyMass();
        engine().physics().wakeBody(*this);
    });
}

Vec2 Body::velocity() const {
    if (!b2()) return {};
    const b2Vec2 v = b2()->GetLinearVelocity();
    return {v.x, v.y};
}

void Body::setVelocity(Vec2 v) {
    if (!b2() || !PhysicsWorld::acceptable(object(), v, "velocity")) return;
    engine().physics().whenUnlocked(*this, [this, v] {
        if (!b2()) return;
        b2()->SetLinearVelocity({v.x, v.y});
        engine().physics().wakeBody(*this);
    });
}

// Box2D turns in radians per second; callers get degrees.
float Body::angularVelocity() const { return b2() ? b2()->GetAngularVelocity() * kRadToDeg : 0; }

void Body::addForce(Vec2 force) {
    if (!b2() || !PhysicsWorld::acceptable(object(), force, "force")) return;
    engine().physics().whenUnlocked(*this, [this, force] {
        if (!b2()) return;
        b2()->ApplyForceToCenter({force.x, force.y}, true);
        engine().physics().wakeBody(*this);
    });
}

void Body::addImpulse(Vec2 impulse) {
    if (!b2() || !PhysicsWorld::acceptable(object(), impulse, "impulse")) return;
    engine().physics().whenUnlocked(*this, [this, impulse] {
        if (!b2()) return;
        b2()->ApplyLinearImpulseToCenter({impulse.x, impulse.y}, true);
        engine().physics().wakeBody(*this);
    });
}

void Body::applyMass() {
    b2Body* b = b2();
    if (!b || b->GetType() != b2_dynamicBody || mass <= 0) return;
    // Starts again from the fixtures' own mass, so repeated calls do not scale an already scaled
    // inertia.
    b->ResetMassData();
    b2MassData data;
    b->GetMassData(&data);
    // Box2D reports inertia about the body origin; scale the part about the centroid.
    const float offCentre = b2Dot(data.center, data.center);
    const float aboutCentroid = data.I - data.mass * offCentre;
    const float scaled = data.mass > 0 && aboutCentroid > 0 ? aboutCentroid * (mass / data.mass) : 0;
    data.I = scaled > 0 ? scaled + mass * offCentre : 0;
    data.mass = mass;
    b->SetMassData(&data);
}

void Body::wakeOnChange(Component& component, Component::Stage stage) { link_->waiting.add(component, stage); }

void Body::onWatchedPoseChanged() { engine().physics().wakeBody(*this); }

// The first enabling makes the Box2D body; later ones switch the kept body on again and bring it
// to the object's pose, which may have changed meanwhile.
void Body::onEnabled() {
    PhysicsWorld& physics = engine().physics();
    physics.wakeBody(*this);
    if (b2()) {
        b2()->SetEnabled(true);
        link_->track.known = false;
        PhysicsWorld::followObject(*b2(), object(), link_->track);
    } else {
        PhysicsWorld::PoseTrack pose = PhysicsWorld::readPose(object());
        // The angle travels in the y slot beside x; the second check covers the position whole.
        if (!PhysicsWorld::acceptable(object(), {pose.position.x, pose.angle}, "pose") ||
            !PhysicsWorld::acceptable(object(), pose.position, "position")) {
            pose = {}; // made at the origin, and moved once the object has a real pose
        }
        b2BodyDef def;
        def.type = toB2(type);
        def.position = {pose.position.x, pose.position.y};
        def.angle = pose.angle * kDegToRad;
        def.gravityScale = gravityScale;
        def.linearDamping = linearDrag;
        def.angularDamping = angularDrag;
        def.bullet = bullet;
        def.fixedRotation = fixedRotation;
        // The way back from a Box2D body to this one, so this object must stay at its address
        // until onRemoved.
        def.userData.pointer = reinterpret_cast<uintptr_t>(this);
        link_->body = physics.world().CreateBody(&def);
        link_->track = pose;
        applyMass();
    }
    // Disabling leaves this flag set, so enabling again does not add the body twice; onRemoved
    // clears it.
    if (!link_->registered) {
        physics.addBody(*this);
        link_->registered = true;
    }
    // Comes last because the colliders below need the body to be there.
    refreshColliders(object());
}

void Body::refreshColliders(const SceneObject& from) {
    for (auto& c : from.components())
        if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->isActiveAndEnabled())
            collider->refresh();
    // Goes down the whole subtree, through children with a Body of their own too.
    for (auto& child : from.children()) refreshColliders(*child);
}

void Body::onDisabled() {
    engine().physics().wakeBody(*this);
    // The body and its fixtures are kept, out of the simulation, for the next onEnabled.
    if (b2()) b2()->SetEnabled(false);
}

void Body::onRemoved() {
    if (!b2()) return;
    // DestroyBody frees the fixtures, so each collider has to drop its pointer first.
    for (b2Fixture* f = b2()->GetFixtureList(); f; f = f->GetNext())
        if (auto* collider = reinterpret_cast<Collider*>(f->GetUserData().pointer)) collider->forgetFixture();
    PhysicsWorld& physics = engine().physics();
    physics.world().DestroyBody(b2());
    link_->body = nullptr;
    physics.removeBody(*this);
    link_->registered = false;
}

} // namespace eng
