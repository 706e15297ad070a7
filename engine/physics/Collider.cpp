// SPDX-License-Identifier: MIT
#include "engine/physics/Collider.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdint>
#include <string>

namespace eng {

namespace {

// The transform chain from `from` up to `frame` (its ancestor or itself), then frame's scale:
// built from the stored local values, so it reads the same until someone changes them.
LocalToBody localToBody(const SceneObject& from, const SceneObject& frame) {
    // A Box2D body has a position and an angle but no scale, so the frame's world scale has to go
    // into the shape's points.
    const Vec3 frameScale = frame.lossyScale();
    auto map = [&](Vec3 p) {
        // Each turn takes the point from one object's space into its parent's: scale, then rotate,
        // then move. When `from` is `frame` the loop does nothing and the frame's scale alone
        // applies.
        for (const SceneObject* o = &from; o && o != &frame; o = o->parent())
            p = o->localPosition() + o->localRotation().rotate(Vec3::scale(o->localScale(), p));
        return Vec3::scale(frameScale, p).xy();
    };
    const Vec2 origin = map({0, 0, 0});
    // The map is affine, so the images of the origin and two unit points define it. An unrotated
    // child at (2, 0) with scale 3 under a frame of scale 2 gives origin (4, 0) and ex (10, 0) -
    // (4, 0) = (6, 0).
    return {origin, map({1, 0, 0}) - origin, map({0, 1, 0}) - origin};
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// Strictly convex, and no two points closer than Box2D would weld together.
bool convex(const std::vector<Vec2>& pts) {
    const std::size_t n = pts.size();
    const float weld = 0.5f * b2_linearSlop;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            if ((pts[i] - pts[j]).length() < weld) return false;
    float side = 0;
    // Every other point must lie on the same side of each edge, whichever side that is, so both
    // windings pass. Comparing neighbouring corners alone would accept a five-pointed star, which
    // turns the same way at each corner.
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 edge = pts[(i + 1) % n] - pts[i];
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i || j == (i + 1) % n) continue;
            const float c = cross(edge, pts[j] - pts[i]);
            if (c == 0 || (side != 0 && (c > 0) != (side > 0))) return false;
            side = c;
        }
    }
    return true;
}

} // namespace

Body* Collider::attachedBody() const { return link_->body.get(); }

void Collider::onEnabled() {
    // Guards against a second entry in the world's lists and a new serial.
    if (!link_->registered) {
        engine().physics().addCollider(*this);
        link_->registered = true;
    }
    refresh();
}

void Collider::onWatchedPoseChanged() { engine().physics().wakeCollider(*this); }

// step() asks this just after refresh() returned true; on false the collider stays in the list
// that is checked each step.
bool Collider::restWatch() {
    const Link& l = link_.value;
    if (!l.built || !isActiveAndEnabled()) return false;
    if (l.ownBody) {
        object().watchPose(*this, nullptr);
        return true;
    }
    const Body* body = l.body.get();
    if (!body || !body->b2()) return false;
    // Poses above the body's object move the body and the fixture together, so the watch ends
    // there.
    object().watchPose(*this, &body->object());
    return true;
}

void Collider::onDisabled() {
    // Comes before the rest because it ends the pose watch of a resting collider. A second run, as
    // when removal follows disabling, finds nothing left to undo.
    engine().physics().wakeCollider(*this);
    detach();
    if (link_->registered) {
        engine().physics().removeCollider(*this);
        link_->registered = false;
    }
}

void Collider::onRemoved() { onDisabled(); }

bool Collider::refresh() {
    if (!isActiveAndEnabled()) return false;
    // Most steps nothing about it changed: the tree is as it was when it was last checked,
    // and so are the poses that place it. One walk up tells.
    Link& l = link_.value;
    const std::uint64_t structure = engine().structureVersion();
    if (l.built && l.checkedStructure == structure) {
        if (l.ownBody) {
            if (l.track.known && l.track.structure == structure && l.track.stamp == object().poseStamp()) return true;
        } else if (const Body* body = l.body.get(); body && body->b2()) {
            const auto [place, scale] = object().placeInAndScaleOf(body->object());
            if (place == l.checkedPlace && scale == l.checkedScale) return true;
        }
    }
    // The walk up the parents is repeated only after a structure change; the handle found last
    // time serves until then.
    if (link_->parentBodyVersion != engine().structureVersion()) {
        link_->parentBody = object().getComponentInParent<Body>();
        link_->parentBodyVersion = engine().structureVersion();
    }
    Body* target = link_->parentBody.get();
    if (target && !target->b2()) {
        // Its body is not made yet; it picks this collider up when it is.
        detach();
        return false;
    }
    // Both are null for a collider on its own static body, which counts as the same body too.
    const bool sameBody = link_->built && link_->body.get() == target;
    const SceneObject& frame = target ? target->object() : object();
    const auto [place, scale] = object().placeInAndScaleOf(frame);
    if (sameBody && link_->checkedStructure == engine().structureVersion() && link_->checkedPlace == place &&
        link_->checkedScale == scale) {
        // The object moved but its shape did not: the static body is moved and the fixture kept.
        // Returning false has the next step check once more before the collider may rest.
        if (link_->ownBody) PhysicsWorld::followObject(*link_->ownBody, object(), link_->track);
        return false;
    }
    const LocalToBody toBody = localToBody(object(), frame);
    link_->checkedPlace = place;
    link_->checkedScale = scale;
    link_->checkedStructure = engine().structureVersion();
    // The stamps can differ while the map comes out equal. Keeping the fixture then also keeps its
    // contacts, which destroying it would end.
    if (sameBody && link_->toBody == toBody) {
        if (link_->ownBody) PhysicsWorld::followObject(*link_->ownBody, object(), link_->track);
        return false;
    }

    detach();
    // Set after detach(), which clears it, and before the shape is made: a shape that fails is not
    // tried and logged again at each step, but only once the body or the map changes or the
    // collider is enabled anew.
    link_->built = true;
    link_->body = target;
    link_->toBody = toBody;
    const std::unique_ptr<b2Shape> shape = makeShape(toBody);
    if (!shape) return false;

    b2World& world = engine().physics().world();
    b2Body* host = target ? target->b2() : nullptr;
    if (!host) {
        const PhysicsWorld::PoseTrack pose = PhysicsWorld::readPose(object());
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = {pose.position.x, pose.position.y};
        def.angle = pose.angle * kDegToRad;
        host = link_->ownBody = world.CreateBody(&def);
        // Records the pose the body was just made at, so followObject() leaves it alone until the
        // object moves.
        link_->track = pose;
    }
    b2FixtureDef def;
    // CreateFixture copies the shape, so ours may be freed when this function returns.
    def.shape = shape.get();
    def.friction = friction;
    def.restitution = bounciness;
    def.density = density;
    def.isSensor = isSensor;
    // The contact listener casts this back to a Collider*, so the fixture must be gone before the
    // collider is; onDisabled() and onRemoved() see to that through detach().
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    link_->fixture = host->CreateFixture(&def);
    // Adding a fixture makes Box2D work out the mass from densities again, so the body's fixed
    // mass is put back.
    if (target) target->applyMass();
    return false;
}

void Collider::detach() {
    Link& l = link_.value;
    // Destroying the own body destroys its fixture as well, hence one branch or the other.
    if (l.ownBody) {
        engine().physics().world().DestroyBody(l.ownBody);
    } else if (l.fixture) {
        l.fixture->GetBody()->DestroyFixture(l.fixture);
        if (Body* body = l.body.get()) body->applyMass();
    }
    forgetFixture();
}

void Collider::forgetFixture() {
    link_->fixture = nullptr;
    link_->ownBody = nullptr;
    link_->body.reset();
    // The cached map and stamps stay behind, but refresh() trusts them only while this is set.
    link_->built = false;
}

std::unique_ptr<b2Shape> Collider::makePolygon(const std::vector<Vec2>& points) const {
    if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices) || !convex(points)) {
        Log::error("Collider on \"" + object().name() + "\": a polygon needs 3 to " +
                   std::to_string(b2_maxPolygonVertices) + " points, convex and apart; it gets no shape");
        return nullptr;
    }
    std::vector<b2Vec2> vertices;
    for (Vec2 p : points) vertices.emplace_back(p.x, p.y);
    auto shape = std::make_unique<b2PolygonShape>();
    // Set() builds the hull itself, so either winding will do. It welds close points, which
    // convex() has already ruled out.
    shape->Set(vertices.data(), static_cast<int32>(vertices.size()));
    return shape;
}

std::unique_ptr<b2Shape> BoxCollider::makeShape(const LocalToBody& toBody) const {
    const Vec2 h = size * 0.5f;
    // Mapping the four corners, not just the size, keeps rotation, mirroring and skew from the
    // parents. A zero width or height makes corners coincide, and makePolygon() refuses them.
    return makePolygon({toBody.apply(offset + Vec2{-h.x, -h.y}), toBody.apply(offset + Vec2{h.x, -h.y}),
                        toBody.apply(offset + Vec2{h.x, h.y}), toBody.apply(offset + Vec2{-h.x, h.y})});
}

std::unique_ptr<b2Shape> CircleCollider::makeShape(const LocalToBody& toBody) const {
    // A circle cannot become an ellipse, so the longer axis wins: radius 0.5 with axes of length 2
    // and 1 gives 1.
    const float r = radius * std::max(toBody.ex.length(), toBody.ey.length());
    // Written as a negation so that a NaN radius is refused too.
    if (!(r > 0)) {
        Log::error("Collider on \"" + object().name() + "\": a circle needs a radius above 0; it gets no shape");
        return nullptr;
    }
    auto shape = std::make_unique<b2CircleShape>();
    const Vec2 c = toBody.apply(offset);
    shape->m_p = {c.x, c.y};
    shape->m_radius = r;
    return shape;
}

std::unique_ptr<b2Shape> PolygonCollider::makeShape(const LocalToBody& toBody) const {
    std::vector<Vec2> mapped;
    // The offset is added before mapping, so it scales and turns with the object.
    for (Vec2 p : points) mapped.push_back(toBody.apply(offset + p));
    return makePolygon(mapped);
}

} // namespace eng
