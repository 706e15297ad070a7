// SPDX-License-Identifier: MIT
// The physics layer driven through the engine's frame: bodies and their object poses,
// forces and mass, contacts and what may change inside them, fast bodies, compound bodies.
#include "engine/physics/PhysicsWorld.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Body.h"
#include "engine/physics/Collider.h"

#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using eng::Body;
using eng::BodyType;
using eng::BoxCollider;
using eng::CircleCollider;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

// Each test builds a small scene in a fresh engine, runs whole frames of a chosen length, and
// compares the scene objects with the Box2D bodies behind them. Objects are set up while inactive,
// switched on, then advanced either by 60 Hz frames, which do not line up with the steps, or by
// frames exactly one fixed step long. Contacts are gathered by a recording component, so a test
// can run until a hit arrives and then inspect it. Expected values come from short hand
// calculations or from replaying the integrator, and checks that need the simulated state look up
// the Box2D body by its user data pointer.
constexpr float kStep = eng::Time::kPhysicsStep;
// Kept positive and subtracted from the vertical speed where the fall is replayed, so it has to
// match the pull of the world's default gravity.
constexpr float kGravity = 9.81f;

// Keeps every contact its object hears of; `onHit` may act inside the callback.
class Recorder : public eng::ComponentOf<Recorder> {
public:
    std::vector<eng::Contact> contacts;
    std::function<void(const eng::Contact&)> onHit;
    // Latches to true if even one contact arrives while the world is locked, so a single check at
    // the end of a test covers the whole run.
    bool calledWhileLocked = false;

    // The contact is stored before `onHit` runs, so a callback that deactivates its own object or
    // changes a body's type still leaves the hit on record.
    void onContact(const eng::Contact& contact) override {
        contacts.push_back(contact);
        calledWhileLocked = calledWhileLocked || engine().physics().locked();
        if (onHit) onHit(contact);
    }
};

// GoogleTest builds a new fixture for each test, so each one gets its own engine and an empty
// world. Cases looped inside one test share that engine and have to remove their objects
// themselves.
class PhysicsTest : public ::testing::Test {
protected:
    // Roots start inactive so fields can be set before the body is made; call setActive(true).
    SceneObject& root(std::string name, Vec3 position) {
        SceneObject& o = engine.createObject(std::move(name));
        o.setActive(false);
        o.setPosition(position);
        return o;
    }
    // The position is relative to the parent, so a child at {0.5, 0, 0} under a parent at {1, 2,
    // 0} starts at x = 1.5. The child is not switched off itself; under an inactive root it comes
    // alive when that root is activated.
    SceneObject& child(std::string name, SceneObject& parent, Vec3 localPosition) {
        SceneObject& o = engine.createObject(std::move(name), &parent);
        o.setLocalPosition(localPosition);
        return o;
    }
    // A circle on a dynamic body; the returned object is still inactive.
    SceneObject& ball(std::string name, Vec3 position, float radius = 0.25f) {
        SceneObject& o = root(std::move(name), position);
        o.addComponent<Body>();
        o.addComponent<CircleCollider>().radius = radius;
        return o;
    }
    // The box is 1 high and centred on the origin, so its top face lies at y = 0.5 and a ball of
    // radius 0.25 lands with its centre near y = 0.75. It has no Body and so stays put, and unlike
    // the other helpers it returns an object that is already active.
    SceneObject& floor(float width = 20) {
        SceneObject& o = root("Floor", {0, 0, 0});
        o.setTag("Ground");
        o.addComponent<BoxCollider>().size = {width, 1};
        o.setActive(true);
        return o;
    }
    // At the default 60 Hz a frame is shorter than a 0.02 s step, so some frames take no step at
    // all: 60 frames make one second and 50 steps. Use `steps` where the exact count matters.
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    // Exactly one physics step per frame.
    void steps(int n) { frames(n, kStep); }
    // The condition is tested before each step, so nothing runs if it already holds. It gives up
    // silently after `limit` steps, 4 s by default, which is why callers assert on the outcome
    // afterwards.
    template <class Done>
    void stepUntil(Done done, int limit = 200) {
        for (int i = 0; i < limit && !done(); ++i) engine.runFrame(kStep);
    }
    // The engine keeps the address of the Body component in the Box2D user data, so the match is
    // by identity. Returns null when the world holds no body for that component; callers that
    // cannot be sure of one assert on the result first.
    b2Body* b2Of(const Body& body) {
        for (b2Body* b = engine.physics().world().GetBodyList(); b; b = b->GetNext())
            if (b->GetUserData().pointer == reinterpret_cast<std::uintptr_t>(&body)) return b;
        return nullptr;
    }

    eng::Engine engine;
};

// ---------------------------------------------------------------- falling and drag

struct FallCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // hold no spaces or punctuation.
    const char* name;
    float gravityScale;
    float linearDrag;
    Vec2 startVelocity;
};

class FallTest : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

// Compares the engine with a replay of its own stepping, not with the closed formula, because the
// two differ visibly. Under full gravity 50 steps drop the ball 9.81 * 0.0004 * 1275 = 5.003 m,
// where half g t squared gives 4.905 m, far outside the tolerance of 0.001.
TEST_P(FallTest, ObjectFollowsTheSimulatedBodyForOneSecond) {
    const FallCase& c = GetParam();
    SceneObject& o = ball("Ball", {1, 10, 2});
    auto& body = *o.getComponent<Body>();
    body.gravityScale = c.gravityScale;
    body.linearDrag = c.linearDrag;
    o.setActive(true);
    body.setVelocity(c.startVelocity);

    frames(60); // one second: 50 fixed steps
    // The world's integrator: velocity first (gravity, then drag), then position.
    Vec2 v = c.startVelocity, p{1, 10};
    // The order matters: the position uses the speed already changed in this step. With drag 1 and
    // a start of 10 m/s, the first step gives 10 / 1.02 = 9.804 m/s and so a move of 0.196 m.
    for (int i = 0; i < 50; ++i) {
        v.y -= kStep * kGravity * c.gravityScale;
        v = v * (1.0f / (1.0f + kStep * c.linearDrag));
        p = p + v * kStep;
    }
    EXPECT_NEAR(body.velocity().x, v.x, 1e-3f);
    EXPECT_NEAR(body.velocity().y, v.y, 1e-3f);
    EXPECT_NEAR(o.position().x, p.x, 1e-3f);
    EXPECT_NEAR(o.position().y, p.y, 1e-3f);
    EXPECT_EQ(o.position().z, 2) << "the depth of the object is its own";
}

INSTANTIATE_TEST_SUITE_P(Physics, FallTest,
                         ::testing::Values(FallCase{"FullGravity", 1, 0, {0, 0}},
                                           FallCase{"DoubleGravity", 2, 0, {0, 0}},
                                           FallCase{"NoGravityKeepsItsVelocity", 0, 0, {3, 1}},
                                           FallCase{"DragSlowsIt", 0, 1, {10, 0}}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- predicted flights

// A body at rest pushed for one step, then flying free, is where flightPath said after every
// step: with and without gravity scale and drag, and fast enough that the world's cap on a
// step's move cuts in.
TEST_F(PhysicsTest, AFlightPathIsWhereTheWorldFliesTheBody) {
    // The force lasts one step, so the launch speed is force * 0.02 / mass. The plain case starts
    // at 1200 * 0.02 / 1.25 = 19.2 m/s across and 8 m/s up, before gravity is taken off.
    const struct {
        const char* name;
        float gravityScale, linearDrag, mass;
        Vec2 force;
    } cases[] = {
        {"plain", 1, 0, 1.25f, {1200, 500}},
        {"dragged and light-weighted", 0.5f, 0.8f, 2, {-900, 1500}},
        {"capped", 1, 0, 0.5f, {4000, 0}}, // 160 m/s: over the 100 m/s a 0.02 s step may move
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = ball(c.name, {-3, 2, 0}, 0.05f);
        auto& body = *o.getComponent<Body>();
        body.gravityScale = c.gravityScale;
        body.linearDrag = c.linearDrag;
        body.mass = c.mass;
        // A kinematic body is not pulled by gravity, so the ball is still at rest at its start
        // point after the step that settles it into the world.
        body.type = BodyType::Kinematic;
        o.setActive(true);
        steps(1);
        std::vector<Vec2> path;
        // The prediction is asked for while the body is still kinematic. Box2D gives such a body a
        // mass of zero, so the path has to come from the component's own mass field.
        engine.physics().flightPath(body, o.position().xy(), c.force, kStep, 50, path);
        ASSERT_EQ(path.size(), 50u);
        // The type changes before the force is added, because Box2D ignores forces on a body that
        // is not dynamic. The first step after this must land on path[0], which is the position
        // after one step and not the start point.
        body.setType(BodyType::Dynamic);
        body.addForce(c.force);
        for (std::size_t k = 0; k < path.size(); ++k) {
            steps(1);
            EXPECT_NEAR(o.position().x, path[k].x, 1e-4f) << "after " << k + 1 << " steps";
            EXPECT_NEAR(o.position().y, path[k].y, 1e-4f) << "after " << k + 1 << " steps";
        }
        if (std::string(c.name) == "capped") {
            // Box2D moves a body at most 2 m in one step and cuts its speed to match, so 160 m/s
            // becomes 100 m/s and stays near that for the second step too.
            EXPECT_NEAR(path[1].x - path[0].x, 2.0f, 1e-4f) << "a step's move is capped";
        }
        // The next case starts its ball at the same spot, so the old one has to leave the world
        // first.
        engine.remove(o);
        steps(1);
    }
}

// ---------------------------------------------------------------- force and mass

class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// Shows that the mass field overrides what the shapes would weigh, both for a body born dynamic
// and for one turned dynamic later. The second needs its own run because Box2D recomputes the mass
// from the fixtures whenever a body's type changes, so the chosen mass has to be put back.
TEST_P(ForceTest, OneStepOfForceChangesVelocityByForceOverMassTimesStep) {
    const bool startsKinematic = GetParam();
    SceneObject& crate = root("Crate", {0, 0, 0});
    // The shapes alone would weigh 2 + pi/4 with their centre of mass right of the origin.
    auto& box = crate.addComponent<BoxCollider>();
    box.size = {2, 1};
    // Shifts the box's centre to x = 1, where the knob sits as well, so the common centroid is at
    // x = 1 whatever the share of each shape. Overriding the mass must not pull it back to the
    // origin.
    box.offset = {1, 0};
    child("Knob", crate, {1, 0, 0}).addComponent<CircleCollider>();
    auto& body = crate.addComponent<Body>();
    body.mass = 0.25f;
    body.gravityScale = 0;
    body.type = startsKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    crate.setActive(true);
    steps(1);

    if (startsKinematic) body.setType(BodyType::Dynamic);
    body.addForce({5, -2});
    steps(1);
    // 5 / 0.25 * 0.02 = 0.4 m/s. With the shapes' own 2.785 as the mass it would be only about
    // 0.036.
    EXPECT_NEAR(body.velocity().x, 5 / 0.25f * kStep, 1e-5f);
    EXPECT_NEAR(body.velocity().y, -2 / 0.25f * kStep, 1e-5f);
    b2Body* b = b2Of(body);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->GetMass(), 0.25f, 1e-6f);
    EXPECT_NEAR(b->GetLocalCenter().x, 1, 1e-5f) << "the shapes' centroid stays";

    steps(1);
    // Without gravity nothing else changes the speed, so a force still acting in the second step
    // would show up as 0.8.
    EXPECT_NEAR(body.velocity().x, 0.4f, 1e-5f) << "the force lasts one step";
}

INSTANTIATE_TEST_SUITE_P(Physics, ForceTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "AfterKinematicTurnsDynamic" : "Dynamic"; });

// ---------------------------------------------------------------- poses the game sets

TEST_F(PhysicsTest, KinematicChildMovesWithItsParent) {
    SceneObject& bow = root("Bow", {1, 2, 0});
    SceneObject& arrow = child("Arrow", bow, {0.5f, 0, 0});
    auto& body = arrow.addComponent<Body>();
    body.type = BodyType::Kinematic;
    arrow.addComponent<CircleCollider>();
    bow.setActive(true);
    steps(1);

    bow.setPosition({-3, 4, 0});
    bow.setEulerAngles({0, 0, 90});
    steps(1);
    b2Body* b = b2Of(body);
    ASSERT_NE(b, nullptr);
    EXPECT_NEAR(b->GetPosition().x, -3, 1e-5f);
    // Turned by 90 degrees, the arrow's local offset (0.5, 0) points straight up, so the body
    // belongs at (-3, 4 + 0.5).
    EXPECT_NEAR(b->GetPosition().y, 4.5f, 1e-5f);
    EXPECT_NEAR(b->GetAngle(), 90 * eng::kDegToRad, 1e-5f);
    EXPECT_EQ(arrow.localPosition(), (Vec3{0.5f, 0, 0})) << "physics leaves a kinematic child's pose alone";
}

TEST_F(PhysicsTest, MovingADynamicBodysObjectIsHonoured) {
    SceneObject& o = ball("Ball", {0, 0, 0});
    auto& body = *o.getComponent<Body>();
    body.gravityScale = 0;
    o.setActive(true);
    body.setVelocity({1, 0});
    steps(2);

    o.setPosition({50, 3, 0});
    o.setEulerAngles({0, 0, 30});
    steps(1);
    // The step starts from the new place and keeps the old speed: 50 + 1 * 0.02 = 50.02. An engine
    // that copied the simulated pose over the object first would leave it near x = 0.06.
    EXPECT_NEAR(o.position().x, 50 + kStep, 1e-4f);
    EXPECT_NEAR(o.position().y, 3, 1e-4f);
    EXPECT_NEAR(o.eulerAngles().z, 30, 1e-3f);
    EXPECT_NEAR(body.velocity().x, 1, 1e-5f);
}

// Numbers that are not numbers never reach the world: it would spread them to every body a
// bad one touches. Each is refused with a warning naming the object.
TEST_F(PhysicsTest, NonFiniteMovesForcesAndPosesAreRefusedWithAWarning) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each entry pairs the word expected in the warning with the action that should cause it. The
    // action gets both the object and its body, since poses are set on one and velocities, forces
    // and impulses on the other.
    const std::vector<std::pair<const char*, std::function<void(SceneObject&, Body&)>>> cases = {
        {"velocity",
         [&](SceneObject&, Body& b) {
             b.setVelocity({nan, 0});
         }},
        {"force",
         [&](SceneObject&, Body& b) {
             b.addForce({0, inf});
         }},
        {"impulse",
         [&](SceneObject&, Body& b) {
             b.addImpulse({-inf, 1});
         }},
        {"position",
         [&](SceneObject& o, Body&) {
             // The product is beyond the largest float and becomes minus infinity, the way an
             // overflow in game code would.
             o.setPosition({-3.4e38f * 10, 0, 0});
         }},
        {"position",
         [&](SceneObject& o, Body&) {
             // A bad angle is expected under the word "position" too, so the warning does not tell
             // the two kinds of pose apart.
             o.setEulerAngles({0, 0, nan});
         }},
    };
    for (const auto& [what, apply] : cases) {
        SCOPED_TRACE(what);
        // A fresh capture for each case, so a warning logged by an earlier one cannot satisfy the
        // check below.
        eng::LogCapture log;
        SceneObject& o = ball("Ball", {1, 2, 0});
        auto& body = *o.getComponent<Body>();
        body.gravityScale = 0;
        o.setActive(true);
        body.setVelocity({1, 0});
        steps(1);
        apply(o, body);
        steps(2);
        const b2Body* b = b2Of(body);
        ASSERT_NE(b, nullptr);
        // Reads the Box2D body and not the object, because that is where a bad number would spread
        // from.
        EXPECT_TRUE(std::isfinite(b->GetPosition().x) && std::isfinite(b->GetPosition().y) &&
                    std::isfinite(b->GetAngle()) && std::isfinite(b->GetLinearVelocity().x) &&
                    std::isfinite(b->GetLinearVelocity().y));
        EXPECT_NEAR(b->GetLinearVelocity().x, 1, 1e-5f) << "the refused value left the body as it was";
        EXPECT_TRUE(log.contains("physics: a non-finite " + std::string(what) + " for 'Ball' is refused"));
        engine.remove(o);
        steps(1);
    }
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, ContactReachesBothSidesAfterTheStepAndMayStopTheBody) {
    SceneObject& ground = floor();
    auto& groundLog = ground.addComponent<Recorder>();
    SceneObject& o = ball("Ball", {0, 3, 0});
    o.setTag("Player");
    auto& body = *o.getComponent<Body>();
    auto& log = o.addComponent<Recorder>();
    // Box2D does not allow a body's type to change while the world is locked, so this works only
    // because contacts are delivered after the step has finished.
    log.onHit = [&](const eng::Contact&) { body.setType(BodyType::Static); };
    o.setActive(true);

    stepUntil([&] { return !log.contacts.empty(); });
    ASSERT_EQ(log.contacts.size(), 1u);
    const eng::Contact& c = log.contacts[0];
    EXPECT_EQ(c.struck.get(), &ground);
    EXPECT_EQ(c.tag, "Ground");
    EXPECT_EQ(c.name, "Floor");
    ASSERT_FALSE(c.points.empty());
    for (Vec2 p : c.points) {
        EXPECT_NEAR(p.x, 0, 0.02f);
        EXPECT_NEAR(p.y, 0.5f, 0.05f) << "on the floor's top face";
    }
    EXPECT_NEAR(c.normal.y, 1, 1e-4f) << "from the struck floor toward the ball";
    EXPECT_EQ(c.ownCollider.get(), o.getComponent<eng::Collider>());
    EXPECT_EQ(c.otherCollider.get(), ground.getComponent<eng::Collider>());
    EXPECT_FALSE(log.calledWhileLocked);

    ASSERT_EQ(groundLog.contacts.size(), 1u);
    EXPECT_EQ(groundLog.contacts[0].struck.get(), &o);
    EXPECT_EQ(groundLog.contacts[0].tag, "Player");
    EXPECT_EQ(groundLog.contacts[0].name, "Ball");
    // The same rule read from the floor's side: the normal points from the struck object toward
    // the receiver, so here it runs from the ball down to the floor.
    EXPECT_NEAR(groundLog.contacts[0].normal.y, -1, 1e-4f);

    // Made static inside the callback: it stays where it was struck.
    const Vec3 struckAt = o.position();
    frames(30);
    // Exact equality is intended. A body made static must not drift at all, not even by the small
    // correction that pushes overlapping shapes apart.
    EXPECT_EQ(o.position(), struckAt);
    EXPECT_EQ(body.velocity(), (Vec2{0, 0}));
    EXPECT_EQ(b2Of(body)->GetType(), b2_staticBody);

    // The world goes on: another ball lands on the stopped one.
    SceneObject& other = ball("Other", {0.1f, 4, 0});
    auto& otherLog = other.addComponent<Recorder>();
    other.setActive(true);
    stepUntil([&] { return !otherLog.contacts.empty(); });
    ASSERT_EQ(otherLog.contacts.size(), 1u);
    EXPECT_EQ(otherLog.contacts[0].struck.get(), &o);
    frames(120);
    EXPECT_GT(other.position().y, 0.7f) << "rests on the floor or the stopped ball";
}

TEST_F(PhysicsTest, RemovedObjectGetsNoLaterContacts) {
    SceneObject& ground = floor();
    SceneObject& o = ball("Ball", {0, 3, 0});
    auto& log = o.addComponent<Recorder>();
    o.setActive(true);
    frames(1);
    engine.remove(ground);
    // 90 frames are 1.5 s, about twice what the ball would need to reach the floor, so an empty
    // log means the floor had left the world and not that the ball was still on its way.
    frames(90);
    EXPECT_TRUE(log.contacts.empty());
    EXPECT_LT(o.position().y, -1) << "fell through where the floor was";
}

// Both balls drop from the same height, so their contacts with the floor come out of the same
// step. The floor switches itself off on hearing the first, and the second, already waiting to be
// delivered, must be dropped.
TEST_F(PhysicsTest, ContactsOfAnObjectDeactivatedDuringDeliveryAreSkipped) {
    SceneObject& ground = floor();
    auto& groundLog = ground.addComponent<Recorder>();
    groundLog.onHit = [&](const eng::Contact&) { ground.setActive(false); };
    std::vector<Recorder*> ballLogs;
    std::vector<SceneObject*> balls;
    for (float x : {-2.0f, 2.0f}) {
        SceneObject& o = ball("Ball", {x, 3, 0});
        ballLogs.push_back(&o.addComponent<Recorder>());
        balls.push_back(&o);
        o.setActive(true);
    }
    stepUntil([&] { return !groundLog.contacts.empty(); });
    // One more step gives a contact that was merely held back the chance to show up before the
    // counts are checked.
    steps(1);
    EXPECT_EQ(groundLog.contacts.size(), 1u) << "both balls landed in one step";
    // At most one ball hears of a landing: the one whose contact was being delivered when the
    // floor went off. Whether it does depends on which side is told first, and the test leaves
    // that open.
    EXPECT_LE(ballLogs[0]->contacts.size() + ballLogs[1]->contacts.size(), 1u);
    frames(60);
    for (SceneObject* b : balls) EXPECT_LT(b->position().y, 0);
}

// ---------------------------------------------------------------- fast bodies

struct WallCase {
    const char* name;
    bool hasBody;
    // Read only when `hasBody` is true; a wall without a body ignores it.
    BodyType type;
};

class BulletTest : public PhysicsTest, public ::testing::WithParamInterface<WallCase> {};

// From x = 0 the bullet would stand at 1.2, 2.4 and 3.6 after its first three steps, while the
// wall fills only 2.95 to 3.05. No step ends in an overlap, so only a sweep along the path can
// find the hit.
TEST_P(BulletTest, FastBulletDoesNotTunnelThroughAThinWall) {
    const WallCase& c = GetParam();
    SceneObject& wall = root("Wall", {3, 0, 0});
    wall.addComponent<BoxCollider>().size = {0.1f, 2};
    if (c.hasBody) {
        auto& wallBody = wall.addComponent<Body>();
        wallBody.type = c.type;
        // Heavy enough that the hit barely moves it. The dynamic wall is the case that really
        // needs the bullet flag, because Box2D sweeps ordinary dynamic bodies against static ones
        // but not against each other.
        wallBody.mass = 1000;
        wallBody.gravityScale = 0;
    }
    wall.setActive(true);

    SceneObject& o = ball("Bullet", {0, 0, 0}, 0.05f);
    auto& body = *o.getComponent<Body>();
    body.bullet = true;
    body.gravityScale = 0;
    auto& log = o.addComponent<Recorder>();
    o.setActive(true);
    body.setVelocity({60, 0}); // 1.2 m a step against 0.1 m of wall

    frames(30);
    ASSERT_FALSE(log.contacts.empty());
    EXPECT_EQ(log.contacts[0].struck.get(), &wall);
    // Compared with the wall's present position and not with 3, since the dynamic wall may have
    // been nudged along.
    EXPECT_LT(o.position().x, wall.position().x);
}

INSTANTIATE_TEST_SUITE_P(Physics, BulletTest,
                         ::testing::Values(WallCase{"WallWithoutBody", false, BodyType::Static},
                                           WallCase{"StaticWall", true, BodyType::Static},
                                           WallCase{"HeavyDynamicWall", true, BodyType::Dynamic}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------- compound bodies and copies

TEST_F(PhysicsTest, ChildColliderHangsOnTheParentsBodyAndFollowsItsChildPose) {
    SceneObject& ground = floor();
    auto& groundLog = ground.addComponent<Recorder>();
    SceneObject& arrow = root("Arrow", {0, 5, 0});
    arrow.setTag("Arrow");
    auto& body = arrow.addComponent<Body>();
    auto& arrowLog = arrow.addComponent<Recorder>();
    SceneObject& tip = child("Tip", arrow, {2, 0, 0});
    auto& tipCollider = tip.addComponent<CircleCollider>();
    tipCollider.radius = 0.1f;
    auto& tipLog = tip.addComponent<Recorder>();
    arrow.setActive(true);
    EXPECT_EQ(tipCollider.attachedBody(), &body);

    steps(1);
    // Moved only after a step, when the shape is already in the world at x = 2. A contact found
    // near x = 3 proves that the existing body's shape was brought up to date.
    tip.setLocalPosition({3, 0, 0});
    stepUntil([&] { return !tipLog.contacts.empty(); });

    for (Recorder* log : {&tipLog, &arrowLog}) {
        ASSERT_EQ(log->contacts.size(), 1u);
        EXPECT_EQ(log->contacts[0].struck.get(), &ground);
        EXPECT_EQ(log->contacts[0].ownCollider.get(), &tipCollider);
        ASSERT_FALSE(log->contacts[0].points.empty());
        EXPECT_NEAR(log->contacts[0].points[0].x, 3, 0.02f) << "the tip's fixture moved with it";
    }
    ASSERT_EQ(groundLog.contacts.size(), 1u);
    EXPECT_EQ(groundLog.contacts[0].struck.get(), &arrow) << "the struck object is the body's";
    EXPECT_EQ(groundLog.contacts[0].name, "Arrow");
    EXPECT_EQ(groundLog.contacts[0].otherCollider.get(), &tipCollider);
}

// The original is copied in mid-fall. Were the two to share one Box2D body they could not fall
// apart from each other, and removing the original would stop the copy.
TEST_F(PhysicsTest, CopiedBodyIsItsOwn) {
    SceneObject& original = ball("Ball", {0, 10, 0});
    original.setActive(true);
    frames(10);
    SceneObject& copy = engine.instantiate(original, {5, 10, 0}, eng::Quat::identity());
    frames(10);
    EXPECT_NEAR(original.position().x, 0, 1e-5f);
    EXPECT_NEAR(copy.position().x, 5, 1e-5f);
    EXPECT_LT(copy.position().y, 10);
    EXPECT_LT(original.position().y, copy.position().y) << "the original started falling earlier";

    engine.remove(original);
    const float y = copy.position().y;
    frames(10);
    EXPECT_LT(copy.position().y, y);
    // One body left shows both that the copy has its own and that the removed original's is gone
    // from the world.
    EXPECT_EQ(engine.physics().world().GetBodyCount(), 1);
}

// ---------------------------------------------------------------- polygons

struct PolygonCase {
    const char* name;
    std::vector<Vec2> points;
    bool valid;
};

class PolygonTest : public PhysicsTest, public ::testing::WithParamInterface<PolygonCase> {};

TEST_P(PolygonTest, OnlyConvexPolygonsOfThreeToEightPointsGetAShape) {
    const PolygonCase& c = GetParam();
    eng::LogCapture capture;
    SceneObject& o = root("Plate", {0, 0, 0});
    o.addComponent<eng::PolygonCollider>().points = c.points;
    o.setActive(true);
    steps(1);
    // Counts the refusals instead of just looking for one, so a collider that repeated its warning
    // on each step would fail as well.
    const auto refusals = std::count_if(capture.lines.begin(), capture.lines.end(), [](const std::string& line) {
        return line.find("gets no shape") != std::string::npos;
    });
    EXPECT_EQ(refusals, c.valid ? 0 : 1);
    // A collider without a Body still takes one Box2D body to hang its shape on; a refused polygon
    // must not leave an empty one behind.
    EXPECT_EQ(engine.physics().world().GetBodyCount(), c.valid ? 1 : 0);
}

// Corners on the unit circle, counterclockwise from (1, 0); n = 4 would give (1, 0), (0, 1), (-1,
// 0) and (0, -1).
std::vector<Vec2> regular(int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(std::cos(6.2831853f * i / n), std::sin(6.2831853f * i / n));
    return pts;
}

// Eight corners is Box2D's default limit, so the octagon just fits and the nonagon does not. The
// concave case needs an explicit refusal: its last point (1, 1) lies inside the triangle of the
// other three, and a convex hull would quietly drop it and give a different shape.
INSTANTIATE_TEST_SUITE_P(Physics, PolygonTest,
                         ::testing::Values(PolygonCase{"Triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
                                           PolygonCase{"ClockwiseSquare", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
                                           PolygonCase{"Octagon", regular(8), true},
                                           PolygonCase{"Nonagon", regular(9), false},
                                           PolygonCase{"Concave", {{0, 0}, {2, 1}, {0, 2}, {1, 1}}, false},
                                           PolygonCase{"Collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
                                           PolygonCase{"TwoPoints", {{0, 0}, {1, 0}}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace

namespace {

// A body flying at a steady speed is drawn between its last two steps, by how far the frame's
// time is past the last step; its child goes with it; an object the game moved since the step,
// or one no step moved, is drawn where it is. The game's own poses never change.
TEST_F(PhysicsTest, AMovingBodyIsDrawnBetweenItsLastTwoSteps) {
    engine.physics().setGravity({0, 0});
    SceneObject& arrow = ball("Arrow", {0, 0, 0});
    SceneObject& tip = child("Tip", arrow, {0.5f, 0, 0});
    arrow.setActive(true);
    // A frame of no length takes no step, so the next full step is the first one that moves the
    // arrow.
    engine.runFrame(0);
    arrow.getComponent<Body>()->setVelocity({10, 0});
    SceneObject& still = ball("Still", {5, 5, 0});
    still.setActive(true);
    engine.runFrame(kStep); // the first step of the flight

    // 60 Hz frames over 50 Hz steps: some frames take no step, the drawing still moves on.
    float lastDrawn = -1;
    for (int frame = 0; frame < 12; ++frame) {
        engine.runFrame(1.0f / 60.0f);
        const float alpha = engine.physicsAlpha();
        ASSERT_GE(alpha, 0.0f);
        ASSERT_LT(alpha, 1.0f);
        const Vec2 offset = engine.physics().drawnPose(arrow, alpha).shift;
        const float drawn = arrow.position().x + offset.x;
        // The last step covered 10 * 0.02 = 0.2 m, and the part not yet due is taken back. In
        // frame 0 no step runs: alpha is 0.833, the object is at 0.2 and is drawn at 0.167. In
        // frame 1 a step runs: alpha is 0.667, the object is at 0.4 and is drawn at 0.333. Each
        // frame thus adds the same 0.167.
        EXPECT_NEAR(offset.x, -10 * kStep * (1 - alpha), 1e-4f) << "frame " << frame;
        EXPECT_EQ(engine.physics().drawnPose(tip, alpha).shift.x, offset.x);
        EXPECT_GT(drawn, lastDrawn) << "frame " << frame << ": drawn steadily forward";
        lastDrawn = drawn;
        EXPECT_EQ(engine.physics().drawnPose(still, alpha).shift.x, 0) << "no step moved it";
    }
    arrow.setPosition({-3, 0, 0});
    EXPECT_EQ(engine.physics().drawnPose(arrow, 0.5f).shift.x, 0) << "moved by the game since the step";
}

// A body spinning across the half turn is drawn turned the short way between its last two
// steps, its child carried round with it at its own distance; once the game sets the turn
// itself, that turn is drawn, not blended with the step's.
TEST_F(PhysicsTest, ASpinningBodyIsDrawnTurningTheShortWayRound) {
    engine.physics().setGravity({0, 0});
    SceneObject& wheel = ball("Wheel", {0, 0, 0});
    SceneObject& spoke = child("Spoke", wheel, {1, 0, 0});
    // Just short of the half turn, so the one step of about 11.5 degrees carries it past 180,
    // where the angle may wrap to about -173.5.
    wheel.setRotation(eng::Quat::aroundZ(175));
    wheel.setActive(true);
    engine.runFrame(0);
    b2Of(*wheel.getComponent<Body>())->SetAngularVelocity(10); // about 11 degrees a step
    // Leaves half a step of time in hand, so the full-step frame that follows takes exactly one
    // step and again ends half way, with alpha at 0.5.
    engine.runFrame(kStep * 0.5f);                             // no step: half way to the next

    const float before = wheel.eulerAngles().z;
    engine.runFrame(kStep);
    const float after = wheel.eulerAngles().z;
    const float alpha = engine.physicsAlpha();
    ASSERT_NEAR(alpha, 0.5f, 1e-3f);
    // The remainder folds the difference into -180 to 180, so a jump from 175 to -173.5 reads as
    // +11.5 and not as -348.5.
    const float stepTurn = std::remainder(after - before, 360.0f);
    ASSERT_GT(stepTurn, 5.0f) << "it turns across 180 degrees: " << before << " to " << after;

    const eng::PhysicsWorld::DrawnPose pose = engine.physics().drawnPose(spoke, alpha);
    // The spoke's pose is applied to the wheel's centre as well, since the two share one rigid
    // motion; the line between the results gives the drawn angle and length.
    const Vec3 centre = pose.apply(wheel.position()), tip = pose.apply(spoke.position());
    const float drawn = std::atan2(tip.y - centre.y, tip.x - centre.x) * eng::kRadToDeg;
    // About 175 + 5.7 = 180.7 is expected, while atan2 reports the same direction as -179.3, so
    // the difference is folded too. Blending the raw angles 175 and -173.5 would point the spoke
    // the opposite way, near 0.7.
    EXPECT_NEAR(std::remainder(drawn - (before + stepTurn * alpha), 360.0f), 0, 1e-2f) << "drawn at " << drawn;
    EXPECT_NEAR((tip - centre).length(), 1, 1e-4f) << "the spoke keeps its length";

    wheel.setRotation(eng::Quat::aroundZ(30));
    EXPECT_EQ(engine.physics().drawnPose(spoke, alpha).turn, 0) << "turned by the game since the step";
}

// ---------------------------------------------------------------- bodies and colliders at rest

// The world position of a collider's fixture centre: its body's transform applied to the shape.
Vec2 fixtureCentre(eng::Engine& engine, const eng::Collider& collider) {
    for (b2Body* b = engine.physics().world().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            if (f->GetUserData().pointer != reinterpret_cast<std::uintptr_t>(&collider)) continue;
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, b->GetTransform(), 0);
            const b2Vec2 c = box.GetCenter();
            return {c.x, c.y};
        }
    return {NAN, NAN};
}

struct WakeCase {
    const char* name;
    // Acts on a ball asleep at (0, 0) in a world without gravity, under a holder at the origin.
    std::function<void(PhysicsTest& world, SceneObject& holder, SceneObject& ball)> act;
    // How far the ball has moved from where it slept, not an absolute position.
    Vec2 ballAfterASecond;
};

// The actions are lambdas outside the class, so the fixture's protected helpers are made public
// here for them to call.
class RestTest : public PhysicsTest, public ::testing::WithParamInterface<WakeCase> {
public:
    void act(SceneObject& holder, SceneObject& ballObject) { GetParam().act(*this, holder, ballObject); }
    using PhysicsTest::ball;
    using PhysicsTest::root;
    using PhysicsTest::steps;
};

// A body asleep rests out of the steps; whatever may move it brings it back, and its object
// and its body agree again.
TEST_P(RestTest, ARestingBodyWakesForWhatMayMoveIt) {
    engine.physics().setGravity({0, 0});
    SceneObject& holder = root("Holder", {0, 0, 0});
    SceneObject& b = ball("Ball", {0, 0, 0});
    b.setParent(&holder);
    holder.setActive(true);
    b.setActive(true);
    auto& body = *b.getComponent<Body>();
    // Far below the 0.01 m/s under which Box2D counts a body as still. It falls asleep after 0.5 s
    // of that, 25 steps, so 40 leave a margin.
    body.setVelocity({0, 1e-4f});
    steps(40);
    ASSERT_TRUE(body.resting()) << "asleep after half a second of stillness";
    const Vec2 start = b.position().xy();

    act(holder, b);
    steps(50);
    EXPECT_NEAR(b.position().x - start.x, GetParam().ballAfterASecond.x, 0.02f);
    EXPECT_NEAR(b.position().y - start.y, GetParam().ballAfterASecond.y, 0.02f);
    // The object and its body are compared separately, because a resting body is left out of the
    // steps and one could move without the other.
    const b2Vec2 p = b2Of(body)->GetPosition();
    EXPECT_NEAR(p.x, b.position().x, 1e-4f) << "the body where its object is";
    EXPECT_NEAR(p.y, b.position().y, 1e-4f);
    const Vec2 tip = fixtureCentre(engine, *b.getComponent<CircleCollider>());
    EXPECT_NEAR(tip.x, b.position().x, 1e-4f) << "and its shape with it";
}

INSTANTIATE_TEST_SUITE_P(Physics, RestTest,
                         ::testing::Values(WakeCase{"MovedByTheGame",
                                                    [](PhysicsTest&, SceneObject&, SceneObject& o) {
                                                        o.setPosition({2, 1, 0});
                                                    },
                                                    {2, 1}},
                                           WakeCase{"ItsParentMoved",
                                                    [](PhysicsTest&, SceneObject& h, SceneObject&) {
                                                        h.setPosition({-1, 3, 0});
                                                    },
                                                    {-1, 3}},
                                           WakeCase{"GivenAVelocity",
                                                    [](PhysicsTest&, SceneObject&, SceneObject& o) {
                                                        o.getComponent<Body>()->setVelocity({1, 0});
                                                    },
                                                    {1, 0}},
                                           WakeCase{"GivenAnImpulse",
                                                    [](PhysicsTest&, SceneObject&, SceneObject& o) {
                                                        // An impulse of 1 is expected to give 1 m/s, which
                                                        // relies on a Body's default mass being 1.
                                                        o.getComponent<Body>()->addImpulse({0, -1});
                                                    },
                                                    {0, -1}},
                                           WakeCase{"StruckByAnother",
                                                    [](PhysicsTest& t, SceneObject&, SceneObject&) {
                                                        // The cast holds because `RestTest::act` passes
                                                        // itself as the world. It is needed since `ball` is
                                                        // public only through RestTest.
                                                        auto& w = static_cast<RestTest&>(t);
                                                        SceneObject& other = w.ball("Other", {-1, 0, 0});
                                                        other.setActive(true);
                                                        // The gap between the two balls is 1 - 0.25 - 0.25 =
                                                        // 0.5 m, covered in 0.05 s at 10 m/s. The remaining
                                                        // 0.95 s at 5 m/s gives 4.75 m, which assumes equal
                                                        // masses and no bounce.
                                                        other.getComponent<Body>()->setVelocity({10, 0});
                                                    },
                                                    {4.75f, 0}}, // struck after 0.05 s; the two go on at half the speed
                                           WakeCase{
                                               "LeftAlone", [](PhysicsTest&, SceneObject&, SceneObject&) {}, {0, 0}}),
                         [](const auto& test) { return std::string(test.param.name); });

// Bodies asleep on one another never leave the steps: Box2D wakes them through their touch
// alone. (A body asleep on static ones only does.)
TEST_F(PhysicsTest, ABodyAsleepOnAnotherMovesWhenThatOneIsPushed) {
    floor();
    SceneObject& lower = root("Lower", {0, 1, 0});
    lower.addComponent<Body>();
    lower.addComponent<BoxCollider>().size = {1, 1};
    SceneObject& upper = root("Upper", {0, 2, 0});
    upper.addComponent<Body>();
    upper.addComponent<BoxCollider>().size = {1, 1};
    SceneObject& alone = root("Alone", {5, 1, 0});
    alone.addComponent<Body>();
    alone.addComponent<BoxCollider>().size = {1, 1};
    lower.setActive(true);
    upper.setActive(true);
    alone.setActive(true);
    steps(150);
    EXPECT_TRUE(alone.getComponent<Body>()->resting()) << "on the static floor only";
    for (SceneObject* o : {&lower, &upper}) {
        ASSERT_FALSE(b2Of(*o->getComponent<Body>())->IsAwake()) << o->name();
        // Asleep in Box2D and resting in the engine are two different states. If the upper box
        // were resting, the touch that wakes it in Box2D would move its body without its object
        // following.
        EXPECT_FALSE(o->getComponent<Body>()->resting()) << o->name() << " touches another that moves";
    }

    const float upperFrom = upper.position().x;
    lower.getComponent<Body>()->addImpulse({3, 0});
    steps(25);
    EXPECT_GT(upper.position().x - upperFrom, 0.05f) << "carried along by friction";
    EXPECT_NEAR(b2Of(*upper.getComponent<Body>())->GetPosition().x, upper.position().x, 1e-4f);
}

// Colliders found as they were rest too, and follow every change that moves or reshapes them.
TEST_F(PhysicsTest, ARestingColliderFollowsItsMovesScaleAndNewBody) {
    engine.physics().setGravity({0, 0});
    SceneObject& board = root("Board", {4, 0, 0});
    SceneObject& ring = child("Ring", board, {0, 1, 0});
    auto& ringShape = ring.addComponent<BoxCollider>();
    ringShape.size = {0.2f, 0.5f};
    SceneObject& arrow = ball("Arrow", {0, 0, 0});
    SceneObject& tip = child("Tip", arrow, {0.5f, 0, 0});
    auto& tipShape = tip.addComponent<CircleCollider>();
    tipShape.radius = 0.1f;
    board.setActive(true);
    arrow.setActive(true);
    steps(5);

    board.setPosition({4, -2, 0}); // a static collider under a moved parent
    steps(1);
    // The ring hangs 1 above the board, so a board at y = -2 puts it at y = -1.
    EXPECT_NEAR(fixtureCentre(engine, ringShape).y, -1, 1e-4f);
    steps(5);
    tip.setLocalPosition({0.8f, 0, 0}); // a collider moved on its body
    steps(1);
    EXPECT_NEAR(fixtureCentre(engine, tipShape).x, 0.8f, 1e-4f);
    steps(5);
    arrow.setLocalScale({2, 2, 1}); // its body's object scaled
    steps(1);
    // The parent's scale stretches the tip's local offset as well: 0.8 * 2 = 1.6.
    EXPECT_NEAR(fixtureCentre(engine, tipShape).x, 1.6f, 1e-4f);
    steps(5);
    auto& boardBody = board.addComponent<Body>(); // a body made above a static collider
    boardBody.type = BodyType::Kinematic;
    steps(1);
    // The ring had no body above it before, so its collider must move over to the board's new one
    // while its place in the world stays the same.
    EXPECT_EQ(ringShape.attachedBody(), &boardBody);
    EXPECT_NEAR(fixtureCentre(engine, ringShape).y, -1, 1e-4f);
}

} // namespace
