// SPDX-License-Identifier: MIT
#include "engine/physics/PhysicsWorld.h"

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Contact.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <vector>

namespace eng {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

Collider* colliderOf(b2Fixture* fixture) { return reinterpret_cast<Collider*>(fixture->GetUserData().pointer); }

struct QueuedContact {
    Handle<Collider> a, b;
    std::vector<Vec2> points;
    Vec2 normal; // from a toward b
};

// Box2D reports touches from inside the step, where nothing may be changed: keep them for later.
class ContactQueue : public b2ContactListener {
public:
    explicit ContactQueue(PhysicsWorld& physics) : physics_(physics) {}

    void BeginContact(b2Contact* contact) override {
        wakeBodies(*contact);
        Collider* a = colliderOf(contact->GetFixtureA());
        Collider* b = colliderOf(contact->GetFixtureB());
        if (!a || !b) return;
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        QueuedContact q{a, b, {}, {manifold.normal.x, manifold.normal.y}};
        for (int i = 0; i < contact->GetManifold()->pointCount; ++i)
            q.points.emplace_back(manifold.points[i].x, manifold.points[i].y);
        queue.push_back(std::move(q));
    }
    void EndContact(b2Contact* contact) override { wakeBodies(*contact); }

    std::vector<QueuedContact> queue;

private:
    // Box2D wakes the bodies of a touch that begins or ends: ours must not sleep through it.
    void wakeBodies(b2Contact& contact) {
        for (b2Fixture* f : {contact.GetFixtureA(), contact.GetFixtureB()})
            if (auto* body = reinterpret_cast<Body*>(f->GetBody()->GetUserData().pointer)) physics_.wakeBody(*body);
    }

    PhysicsWorld& physics_;
};

struct Deferred {
    HandleId owner;
    std::function<void()> fn;
};

struct StepStart {
    Body* body;
    b2Vec2 position;
    float angle;
};

bool live(const Collider* c) { return c && c->isActiveAndEnabled(); }

// Every active component of the object hears of the contact; ones added meanwhile wait.
void tellObject(SceneObject& object, const Contact& contact) {
    std::vector<Handle<Component>> listeners(object.components().size());
    std::transform(object.components().begin(), object.components().end(), listeners.begin(),
                   [](const std::unique_ptr<Component>& c) { return Handle<Component>(c.get()); });
    for (auto& h : listeners)
        if (h && h->isActiveAndEnabled()) h->onContact(contact);
}

void deliverSide(Collider& own, Collider& other, const QueuedContact& q, Vec2 normal) {
    Body* otherBody = other.attachedBody();
    SceneObject& struck = otherBody ? otherBody->object() : other.object();
    Contact contact{&struck, struck.tag(), struck.name(), q.points, normal, &own, &other};
    Handle<SceneObject> bodyObject(own.attachedBody() ? &own.attachedBody()->object() : nullptr);
    tellObject(own.object(), contact);
    if (bodyObject && bodyObject.get() != &own.object() && bodyObject->activeInHierarchy())
        tellObject(*bodyObject, contact);
}

} // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& physics) : world(b2Vec2(0, -9.81f)), contacts(physics) {
        world.SetContactListener(&contacts);
    }

    b2World world;
    ContactQueue contacts;
    // The bodies not resting; every registered collider, and those not resting. Each list
    // keeps the order they came in.
    std::vector<Body*> awakeBodies;
    std::vector<Collider*> colliders, checkedColliders;
    std::uint64_t nextSerial = 1;
    // The structure version the resting colliders were found at rest in.
    std::uint64_t restStructure = 0;
    bool collidersResting = false;
    std::vector<Deferred> deferred;
    std::vector<StepStart> moving;
    // The poses the last step moved objects from and to, by object (ordered by its address,
    // one each). The angles (degrees, as the objects report them) are worked out only when a
    // drawing asks: the rotation the step left and the turn the step made are kept.
    struct Moved {
        const SceneObject* object;
        Vec2 from, to;
        Quat toRotation;
        float stepTurn = 0;
        std::size_t order = 0; // the body's place in the step's walk
        float toAngle() const { return toRotation.euler().z; }
    };
    std::vector<Moved> moved;
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::locked() const { return impl_->world.IsLocked(); }
Vec2 PhysicsWorld::gravity() const {
    const b2Vec2 g = impl_->world.GetGravity();
    return {g.x, g.y};
}
void PhysicsWorld::flightPath(const Body& body, Vec2 start, Vec2 force, float dt, int steps,
                              std::vector<Vec2>& path) const {
    // As b2Island::Solve integrates: velocity from the forces, damping, then the position,
    // with the step's move capped as b2_maxTranslation caps it. The force is cleared after the
    // first step, as the world clears it.
    const float mass = body.mass > 0 ? body.mass : 1.0f; // b2Body::SetMassData's fallback
    const float invMass = 1.0f / mass;
    const b2Vec2 gravity = impl_->world.GetGravity();
    const float damping = 1.0f / (1.0f + dt * body.linearDrag);
    b2Vec2 c{start.x, start.y};
    b2Vec2 v{0, 0};
    b2Vec2 f{force.x, force.y};
    path.clear();
    for (int i = 0; i < steps; ++i) {
        v += dt * invMass * (body.gravityScale * mass * gravity + f);
        v *= damping;
        f.SetZero();
        const b2Vec2 translation = dt * v;
        if (b2Dot(translation, translation) > b2_maxTranslationSquared) v *= b2_maxTranslation / translation.Length();
        c += dt * v;
        path.push_back({c.x, c.y});
    }
}

void PhysicsWorld::setGravity(Vec2 g) { impl_->world.SetGravity({g.x, g.y}); }
b2World& PhysicsWorld::world() { return impl_->world; }

bool PhysicsWorld::PoseTrack::current(const SceneObject& object) const {
    return known && stamp == object.poseStamp() && structure == object.engine().structureVersion();
}

PhysicsWorld::PoseTrack PhysicsWorld::readPose(const SceneObject& object) {
    return {object.position().xy(), object.eulerAngles().z, true, object.poseStamp(),
            object.engine().structureVersion()};
}

bool PhysicsWorld::acceptable(const SceneObject& object, Vec2 value, const char* what) {
    if (std::isfinite(value.x) && std::isfinite(value.y)) return true;
    Log::warning("physics: a non-finite " + std::string(what) + " for '" + object.name() + "' is refused");
    return false;
}

bool PhysicsWorld::sameAtAnyAngle(const b2Body& body) {
    if (!body.IsFixedRotation() || !body.GetFixtureList()) return false;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() != b2Shape::e_circle || static_cast<const b2CircleShape*>(shape)->m_p != b2Vec2_zero)
            return false;
    }
    return true;
}

void PhysicsWorld::followObject(b2Body& body, const SceneObject& object, PoseTrack& track) {
    if (track.current(object)) return;
    // Turned only (a flying arrow along its path): nothing of the body changes.
    if (track.known && sameAtAnyAngle(body)) {
        if (const Vec2 p = object.position().xy(); p == track.position) {
            track.stamp = object.poseStamp();
            track.structure = object.engine().structureVersion();
            return;
        }
    }
    const PoseTrack now = readPose(object);
    // A body never takes a pose that is not a number: the world would spread it to every
    // body it touches. It stays where it was until its object has a real pose again.
    if (!std::isfinite(now.angle) || !std::isfinite(now.position.x) || !std::isfinite(now.position.y)) {
        if (track.known) acceptable(object, {NAN, NAN}, "position");
        track = now;
        track.known = false;
        return;
    }
    if (track.known && now.position == track.position && now.angle == track.angle) {
        track = now;
        return;
    }
    body.SetTransform({now.position.x, now.position.y}, now.angle * kDegToRad);
    if (body.GetType() == b2_dynamicBody) body.SetAwake(true);
    track = now;
}

// Puts `item` into `list` (ordered by serial) at its place.
template <class T>
void PhysicsWorld::insertBySerial(std::vector<T*>& list, T& item) {
    const auto at = std::lower_bound(list.begin(), list.end(), item.link_->serial,
                                     [](const T* t, std::uint64_t serial) { return t->link_->serial < serial; });
    if (at == list.end() || *at != &item) list.insert(at, &item);
}

void PhysicsWorld::addBody(Body& body) {
    body.link_->serial = impl_->nextSerial++;
    body.link_->resting = false;
    impl_->awakeBodies.push_back(&body);
}

void PhysicsWorld::removeBody(Body& body) {
    wakeBody(body);
    std::erase(impl_->awakeBodies, &body);
}

void PhysicsWorld::addCollider(Collider& collider) {
    collider.link_->serial = impl_->nextSerial++;
    collider.link_->resting = false;
    impl_->colliders.push_back(&collider);
    impl_->checkedColliders.push_back(&collider);
}

void PhysicsWorld::removeCollider(Collider& collider) {
    wakeCollider(collider);
    std::erase(impl_->colliders, &collider);
    std::erase(impl_->checkedColliders, &collider);
}

template <class T>
bool PhysicsWorld::endRest(T& item, std::vector<T*>& walked) {
    if (!item.link_->resting) return false;
    item.link_->resting = false;
    item.object().unwatchPose(item);
    insertBySerial(walked, item);
    return true;
}

void PhysicsWorld::wakeBody(Body& body) {
    if (endRest(body, impl_->awakeBodies)) body.link_->waiting.wakeAll();
}

void PhysicsWorld::wakeCollider(Collider& collider) { endRest(collider, impl_->checkedColliders); }

namespace {

// Whether Box2D may wake the body without telling: through a touch it already has with a
// body that moves (a static one wakes nothing).
bool touchingAMover(const b2Body& b) {
    for (const b2ContactEdge* e = b.GetContactList(); e; e = e->next)
        if (e->contact->IsTouching() && e->other->GetType() != b2_staticBody) return true;
    return false;
}

} // namespace

void PhysicsWorld::restBodies() {
    Impl& m = *impl_;
    std::size_t kept = 0;
    for (Body* body : m.awakeBodies) {
        const b2Body* b = body->b2();
        auto& link = body->link_.value;
        const bool still = b && b->IsEnabled() && body->isActiveAndEnabled() &&
                           (b->GetType() == b2_staticBody || (!b->IsAwake() && !touchingAMover(*b)));
        if (still && link.track.known && link.track.current(body->object())) {
            link.resting = true;
            body->object().watchPose(*body, nullptr);
        } else {
            m.awakeBodies[kept++] = body;
        }
    }
    m.awakeBodies.resize(kept);
}

void PhysicsWorld::whenUnlocked(const Identity& owner, std::function<void()> fn) {
    if (locked())
        impl_->deferred.push_back({owner.handleId(), std::move(fn)});
    else
        fn();
}

void PhysicsWorld::runDeferred() {
    while (!impl_->deferred.empty()) {
        auto pending = std::move(impl_->deferred);
        impl_->deferred.clear();
        for (auto& d : pending)
            if (Identity::isLive(d.owner)) d.fn();
    }
}

void PhysicsWorld::step(float dt) {
    Impl& m = *impl_;
    runDeferred();
    for (Body* body : m.awakeBodies)
        if (b2Body* b = body->b2(); b && b->IsEnabled()) followObject(*b, body->object(), body->link_->track);
    // What hangs where may have changed for any collider: the resting ones look again.
    if (m.collidersResting && m.restStructure != engine_.structureVersion()) {
        m.collidersResting = false;
        for (Collider* c : m.colliders) wakeCollider(*c);
    }
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < m.checkedColliders.size(); ++i) {
            Collider* c = m.checkedColliders[i];
            if (c->refresh() && c->restWatch()) {
                c->link_->resting = true;
                m.collidersResting = true;
                m.restStructure = engine_.structureVersion();
            } else {
                m.checkedColliders[kept++] = c;
            }
        }
        m.checkedColliders.resize(kept);
    }

    m.moving.clear();
    m.moved.clear();
    for (Body* body : m.awakeBodies)
        if (b2Body* b = body->b2(); b && b->IsEnabled() && b->IsAwake() && b->GetType() != b2_staticBody)
            m.moving.push_back({body, b->GetPosition(), b->GetAngle()});

    m.world.Step(dt, kVelocityIterations, kPositionIterations);
    runDeferred();

    // Kinematic bodies given a velocity move too; ones the game positions leave their objects alone.
    for (const StepStart& s : m.moving) {
        b2Body* b = s.body->b2();
        SceneObject& object = s.body->object();
        const b2Vec2 p = b->GetPosition();
        const bool shifted = p != s.position, turned = b->GetAngle() != s.angle;
        if (shifted) object.setPosition({p.x, p.y, object.position().z});
        if (turned) {
            const Vec3 e = object.eulerAngles();
            object.setRotation(Quat::fromEuler(e.x, e.y, b->GetAngle() * kRadToDeg));
        }
        if (shifted || turned)
            m.moved.push_back({&object,
                               {s.position.x, s.position.y},
                               object.position().xy(),
                               object.rotation(),
                               (b->GetAngle() - s.angle) * kRadToDeg,
                               m.moved.size()});
        PoseTrack& track = s.body->link_->track;
        if (track.known && sameAtAnyAngle(*b)) {
            // Its angle is no part of it: the track keeps the one the body was last given.
            track = {object.position().xy(), track.angle, true, object.poseStamp(), object.engine().structureVersion()};
        } else {
            track = readPose(object);
        }
    }
    // By object, and one each: the last body's move, should two bodies share an object.
    std::sort(m.moved.begin(), m.moved.end(), [](const Impl::Moved& a, const Impl::Moved& b) {
        return a.object < b.object || (a.object == b.object && a.order < b.order);
    });
    const auto last = std::unique(m.moved.rbegin(), m.moved.rend(),
                                  [](const Impl::Moved& a, const Impl::Moved& b) { return a.object == b.object; });
    m.moved.erase(m.moved.begin(), last.base());
    restBodies();
}

Vec3 PhysicsWorld::DrawnPose::apply(Vec3 p) const {
    if (turn == 0) return {p.x + shift.x, p.y + shift.y, p.z};
    const float c = std::cos(turn * kDegToRad), s = std::sin(turn * kDegToRad);
    const float dx = p.x - pivot.x, dy = p.y - pivot.y;
    return {pivot.x + shift.x + c * dx - s * dy, pivot.y + shift.y + s * dx + c * dy, p.z};
}

PhysicsWorld::DrawnPose PhysicsWorld::drawnPose(const SceneObject& object, float alpha) const {
    const auto& moved = impl_->moved;
    if (moved.empty()) return {};
    for (const SceneObject* o = &object; o; o = o->parent()) {
        const auto it = std::lower_bound(moved.begin(), moved.end(), o,
                                         [](const Impl::Moved& m, const SceneObject* key) { return m.object < key; });
        if (it == moved.end() || it->object != o) continue;
        const Impl::Moved& m = *it;
        const float behind = 1.0f - std::clamp(alpha, 0.0f, 1.0f);
        DrawnPose pose;
        pose.pivot = o->position().xy();
        // Set by the game since the step: drawn as it is, not blended with the step's pose.
        if (pose.pivot == m.to) pose.shift = (m.from - m.to) * behind;
        if (const float toAngle = m.toAngle(); o->eulerAngles().z == toAngle) {
            const float fromAngle = toAngle - m.stepTurn;
            pose.turn = -std::remainder(toAngle - fromAngle, 360.0f) * behind;
        }
        return pose;
    }
    return {};
}

void PhysicsWorld::deliverContacts() {
    auto queue = std::move(impl_->contacts.queue);
    impl_->contacts.queue.clear();
    // Each side is checked again: an earlier callback may have deactivated either object.
    for (const QueuedContact& q : queue) {
        if (live(q.a.get()) && live(q.b.get())) deliverSide(*q.a, *q.b, q, q.normal * -1.0f);
        if (live(q.a.get()) && live(q.b.get())) deliverSide(*q.b, *q.a, q, q.normal);
    }
    runDeferred();
}

} // namespace eng
