// SPDX-License-Identifier: MIT
// Transforms (reparenting, Euler angles, axes) and looking objects and components up.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tests/engine/core/CoreFixture.h"

namespace coretest {
namespace {

// Checks transforms and lookups against answers reached independently: vectors worked out by hand,
// a walk up the parent chain, or the general Euler formulas written out below. Nested objects are
// built from lists of local poses, and results are compared through shared helpers, by component
// for vectors and by effect on the axes for rotations. Most comparisons allow this tolerance; the
// sweep over turns about z allows none and compares bits. The lookup tests at the end build small
// trees and switch objects on and off.
constexpr float kTol = 1e-4f;

// The difference is absolute and does not wrap, so as angles 359.9999 and 0 would count as far
// apart.
void expectNear(eng::Vec3 actual, eng::Vec3 expected, float tol = kTol) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Two rotations are the same when they move every axis alike.
void expectSameRotation(eng::Quat actual, eng::Quat expected, float tol = kTol) {
    // Comparing turned axes instead of the four components lets q and -q pass as equal, since they
    // are the same rotation.
    for (eng::Vec3 axis : {eng::Vec3{1, 0, 0}, eng::Vec3{0, 1, 0}, eng::Vec3{0, 0, 1}})
        expectNear(actual.rotate(axis), expected.rotate(axis), tol);
}

struct Pose {
    eng::Vec3 position;
    eng::Vec3 euler;
    // Rows that leave the scale out get 1; a zero scale would flatten points and leave no inverse
    // to check.
    eng::Vec3 scale{1, 1, 1};
};

// Builds a chain of objects, outermost first; returns the innermost (nullptr for none).
eng::SceneObject* chain(eng::Engine& engine, const std::vector<Pose>& poses) {
    // Stays null for an empty list, so an object created under the result, or moved to it, becomes
    // a root.
    eng::SceneObject* parent = nullptr;
    for (const auto& p : poses) {
        auto& o = engine.createObject("link", parent);
        o.setLocalPosition(p.position);
        o.setLocalEulerAngles(p.euler);
        o.setLocalScale(p.scale);
        parent = &o;
    }
    return parent;
}

TEST(Transforms, ReparentingKeepsTheWorldPose) {
    struct Case {
        const char* name;
        std::vector<Pose> from, to;
        Pose child; // local to `from`
    };
    const std::vector<Pose> nested{{{1, 1, 0}, {0, 0, 45}, {3, 3, 3}}, {{0, 2, 0}, {0, 0, 20}, {0.5f, 0.5f, 0.5f}}};
    const Pose tiltedChild{{1, -2, 0.5f}, {0, 0, 15}, {1.5f, 0.5f, 1}};
    // Parents scale unevenly only in the row where nothing is turned. A turn below an uneven scale
    // brings in shear, which a position, rotation and scale cannot hold, so the world pose could
    // not be kept.
    const Case cases[] = {
        {"rotated and scaled parents",
         {{{2, 1, 0}, {0, 0, 30}, {2, 2, 2}}},
         {{{-3, 4, 0}, {0, 0, -90}, {0.5f, 0.5f, 0.5f}}},
         tiltedChild},
        {"nested parents to root", nested, {}, tiltedChild},
        {"root to nested parents", {}, nested, tiltedChild},
        {"unevenly scaled parents",
         {{{1, 0, 0}, {}, {2, 3, 1}}},
         {{{0, 5, 0}, {}, {0.5f, 4, 1}}},
         {{1, 1, 0}, {}, {1, 2, 1}}},
        {"tilted parents",
         {{{0, 0, 1}, {30, 0, 0}, {1.5f, 1.5f, 1.5f}}},
         {{{2, 0, 0}, {0, 40, 10}, {1, 1, 1}}},
         tiltedChild},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Engine engine;
        eng::SceneObject* from = chain(engine, c.from);
        eng::SceneObject* to = chain(engine, c.to);
        auto& child = engine.createObject("child", from);
        child.setLocalPosition(c.child.position);
        child.setLocalEulerAngles(c.child.euler);
        child.setLocalScale(c.child.scale);
        // Taken before the move, as the pose that the new parent must reproduce.
        const eng::Vec3 position = child.position(), scale = child.lossyScale();
        const eng::Quat rotation = child.rotation();
        const eng::Vec3 samples[] = {{1, 0, 0}, {0, 1, 0}, {-2, 3, 1}};
        std::vector<eng::Vec3> mapped;
        for (auto s : samples) mapped.push_back(child.transformPoint(s));

        // The second argument is left at its default, which keeps the world pose; the next test
        // passes false to keep the local values instead.
        child.setParent(to);
        EXPECT_EQ(child.parent(), to);
        expectNear(child.position(), position);
        expectSameRotation(child.rotation(), rotation);
        expectNear(child.lossyScale(), scale);
        // Mapping points, one of them off the axes, checks position, rotation and scale working
        // together, and the way back checks the inverse.
        for (std::size_t i = 0; i < mapped.size(); ++i) {
            expectNear(child.transformPoint(samples[i]), mapped[i]);
            expectNear(child.inverseTransformPoint(mapped[i]), samples[i]);
        }
    }
}

TEST(Transforms, ReparentingWithoutKeepingPoseKeepsLocalValues) {
    eng::Engine engine;
    auto& parent = engine.createObject("parent");
    parent.setPosition({5, 0, 0});
    parent.setLocalEulerAngles({0, 0, 90});
    auto& child = engine.createObject("child");
    child.setPosition({1, 0, 0});
    child.setParent(&parent, false);
    EXPECT_EQ(child.localPosition(), (eng::Vec3{1, 0, 0}));
    // The parent's 90 degree turn takes the local (1, 0, 0) to (0, 1, 0), and its position (5, 0,
    // 0) is then added.
    expectNear(child.position(), {5, 1, 0});
}

// An object remembers its world pose; every change above it, or of its parent, must show.
TEST(Transforms, RememberedWorldPoseFollowsEveryChangeAboveIt) {
    eng::Engine engine;
    eng::SceneObject* leaf = chain(engine, {{{1, 0, 0}, {0, 0, 90}}, {{0, 2, 0}, {}, {2, 2, 2}}, {{1, 1, 0}, {}}});
    eng::SceneObject& middle = *leaf->parent();
    eng::SceneObject& root = *middle.parent();
    eng::SceneObject& elsewhere = engine.createObject("elsewhere");
    elsewhere.setLocalPosition({10, 0, 0});
    const auto fresh = [&] { // worked out by hand from the locals, nothing remembered
        eng::Vec3 p = leaf->localPosition();
        eng::Quat r = leaf->localRotation();
        eng::Vec3 sc = leaf->localScale();
        for (const eng::SceneObject* o = leaf->parent(); o; o = o->parent()) {
            // Scale first, then turn, then move. At the start the leaf's (1, 1, 0) becomes (2, 4,
            // 0) in the root's space through the middle, and the root's 90 degree turn and offset
            // make it (-3, 2, 0).
            p = o->localPosition() + o->localRotation().rotate(eng::Vec3::scale(o->localScale(), p));
            r = o->localRotation() * r;
            // Scales multiply per component whatever the rotations are, and that is the value
            // lossyScale() is held to.
            sc = eng::Vec3::scale(o->localScale(), sc);
        }
        return Pose{p, {}, sc};
    };
    // The changes pile up on one tree and their order matters: the last two rows only mean
    // something once the middle has moved to its new root.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the root moves",
         [&] {
             root.setLocalPosition({-3, 1, 0});
         }},
        {"the root turns",
         [&] {
             root.setLocalEulerAngles({0, 0, 30});
         }},
        {"the middle grows",
         [&] {
             middle.setLocalScale({1, 3, 1});
         }},
        {"the leaf itself moves",
         [&] {
             leaf->setLocalPosition({0, 1, 0});
         }},
        {"the middle moves under another root", [&] { middle.setParent(&elsewhere, false); }},
        {"the old root moves after that",
         [&] {
             // The leaf no longer hangs from this object, so its world pose must stay as it was.
             root.setLocalPosition({50, 50, 0});
         }},
        {"the new root turns",
         [&] {
             elsewhere.setLocalEulerAngles({0, 0, -45});
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        (void)leaf->position(); // remembered before the change
        (void)leaf->rotation();
        (void)leaf->lossyScale();
        (void)leaf->eulerAngles();
        change();
        // Worked out after the change, because it reads the locals as they now stand.
        const Pose expected = fresh();
        expectNear(leaf->position(), expected.position);
        expectNear(leaf->lossyScale(), expected.scale);
        eng::Quat r = leaf->localRotation();
        // The outer rotation goes on the left, so the leaf's own turn is applied first and the
        // outermost last.
        for (const eng::SceneObject* o = leaf->parent(); o; o = o->parent()) r = o->localRotation() * r;
        expectSameRotation(leaf->rotation(), r);
        expectNear(leaf->eulerAngles(), r.euler());
    }
}

TEST(Transforms, ZAngleRoundTripsIntoZeroTo360) {
    // Results lie from 0 up to but not including 360: -20 becomes 340, 450 becomes 90, and 360
    // itself becomes 0.
    const struct {
        float in, out;
    } cases[] = {{0, 0}, {90, 90}, {270, 270}, {-20, 340}, {360, 0}, {-90, 270}, {180, 180}, {450, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        eng::Engine engine;
        auto& o = engine.createObject("o");
        o.setEulerAngles({0, 0, c.in});
        const eng::Vec3 e = o.eulerAngles();
        // Half a turn about z can also be written as half turns about both x and y, so x and y
        // have to be checked too.
        EXPECT_NEAR(e.x, 0, 1e-3);
        EXPECT_NEAR(e.y, 0, 1e-3);
        EXPECT_NEAR(e.z, c.out, 1e-3);
    }
}

TEST(Transforms, MixedEulerAnglesRoundTrip) {
    // Where y and z are locked, the result puts the whole turn in y and leaves z at 0: with x at
    // 90, y is 30 - 10 = 20; with x at -90 it is 30 + 10 = 40.
    const struct {
        eng::Vec3 in, out;
    } cases[] = {
        {{30, 40, 50}, {30, 40, 50}},
        {{-20, 100, 200}, {340, 100, 200}},
        {{60, -120, 300}, {60, 240, 300}},
        {{10, 350, 5}, {10, 350, 5}},
        // Straight up the x angle locks y and z together; only their difference counts.
        {{90, 30, 10}, {90, 20, 0}},
        {{-90, 30, 10}, {270, 40, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        const eng::Vec3 e = eng::Quat::fromEuler(c.in).euler();
        expectNear(e, c.out, 1e-3f);
        expectSameRotation(eng::Quat::fromEuler(e), eng::Quat::fromEuler(c.in));
    }
    // Just short of straight up the angles are ill-conditioned; the rotation must still hold.
    for (eng::Vec3 in : {eng::Vec3{89.9f, 30, 10}, eng::Vec3{-89.9f, 30, 10}, eng::Vec3{89.8f, 0, 45}}) {
        SCOPED_TRACE(::testing::Message() << in.x << "," << in.y << "," << in.z);
        const eng::Quat q = eng::Quat::fromEuler(in);
        // The arcsine is so steep near 1 that a rounding error in the sine grows into a much
        // larger one in the angle, hence the wider tolerance and no comparison of the angles
        // themselves.
        expectSameRotation(eng::Quat::fromEuler(q.euler()), q, 5e-4f);
    }
}

// The same float, bit for bit (a -0 is not a +0), or both not numbers.
bool sameBits(float a, float b) {
    // A plain == would be wrong both ways: it takes -0 for +0, and a NaN as unequal to itself.
    return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Euler angles by the general formulas (no shortcut for a turn about z alone), away from the
// straight-up lock.
eng::Vec3 generalEuler(const eng::Quat& q) {
    const auto wrap = [](float a) {
        // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below, while a
        // -0 passes through unchanged.
        float r = std::fmod(a, 360.0f);
        if (r < 0) r += 360.0f;
        // A tiny negative angle plus 360 rounds to exactly 360, which has to be given as 0.
        if (r >= 360.0f) r = 0;
        return r;
    };
    // Rounding can push the sine just past 1, where asin would return NaN.
    const float ex = std::asin(std::clamp(2.0f * (q.w * q.x - q.y * q.z), -1.0f, 1.0f));
    const float ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const float ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    return {wrap(ex * eng::kRadToDeg), wrap(ey * eng::kRadToDeg), wrap(ez * eng::kRadToDeg)};
}

// A flying arrow is turned about z every frame by the short ways (aroundZ, and euler() of a
// turn about z): they must give the very floats the general ones do, or a replay of the same
// shots would drift. Over a sweep of every kind of float: zeros of both signs, tiny, huge,
// infinite, not a number.
TEST(Transforms, TurnsAboutZAreTheGeneralOnesBitForBit) {
    std::vector<float> angles = {0.0f, -0.0f, 90.0f, -90.0f, 180.0f, 270.0f, 360.0f, 1e-45f, -1e-45f};
    // The counter is 64 bits wide because a 32-bit one could never exceed the limit and the loop
    // would not end. The step is odd, so the low bits vary too, and it gives about a million
    // patterns.
    for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093)
        angles.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
    int mismatches = 0;
    for (const float d : angles) {
        const eng::Quat shortWay = eng::Quat::aroundZ(d), general = eng::Quat::fromEuler(0, 0, d);
        const bool same = sameBits(shortWay.x, general.x) && sameBits(shortWay.y, general.y) &&
                          sameBits(shortWay.z, general.z) && sameBits(shortWay.w, general.w);
        // Its euler() against the general formulas, as made and with x or y a -0.
        const eng::Quat n = general.normalized();
        bool sameEuler = true;
        // A -0 equals 0 in a comparison, so these still count as turns about z alone, but the sign
        // of the zero may show in the bits of the result.
        for (const eng::Quat q : {n, eng::Quat{-0.0f, n.y, n.z, n.w}, eng::Quat{n.x, -0.0f, n.z, n.w}}) {
            const eng::Vec3 a = q.euler(), b = generalEuler(q);
            sameEuler = sameEuler && sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
        }
        // Counts mismatches and reports only the first five, which is enough to fail without
        // flooding the output.
        if ((!same || !sameEuler) && ++mismatches <= 5)
            ADD_FAILURE() << "angle " << d << " (bits " << std::hex << std::bit_cast<std::uint32_t>(d) << ")"
                          << (same ? "" : ": aroundZ differs") << (sameEuler ? "" : ": euler() differs");
    }
}

TEST(Transforms, EulerAnglesTurnZThenXThenY) {
    // In the first row z takes (1, 0, 0) to (0, 1, 0) and x then takes that to (0, 0, 1). With x
    // first the result would be (0, 1, 0), so the rows tell the orders apart.
    const struct {
        eng::Vec3 euler, in, out;
    } cases[] = {
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) expectNear(eng::Quat::fromEuler(c.euler).rotate(c.in), c.out);
}

TEST(Transforms, UpFollowsTheWorldRotation) {
    eng::Engine engine;
    auto& o = engine.createObject("arrow");
    o.setEulerAngles({0, 0, 270});
    expectNear(o.up(), {1, 0, 0});
    expectNear(o.right(), {0, -1, 0});
    o.setEulerAngles({0, 0, 90});
    expectNear(o.up(), {-1, 0, 0});

    auto& parent = engine.createObject("bow");
    parent.setEulerAngles({0, 0, 180});
    auto& child = engine.createObject("nocked", &parent);
    child.setLocalEulerAngles({0, 0, 90});
    expectNear(child.up(), {1, 0, 0});
    // The turns add up along the chain: 180 from the parent and 90 of its own.
    EXPECT_NEAR(child.eulerAngles().z, 270, 1e-3);
}

TEST(Lookup, FindSkipsInactiveObjects) {
    eng::Engine engine;
    auto& crate = engine.createObject("crate");
    auto& hidden = engine.createObject("target", &crate);
    hidden.setTag("Goal");
    // The object below keeps its own active flag, yet must not be found while its parent is off.
    crate.setActive(false);
    auto& off = engine.createObject("target");
    off.setTag("Goal");
    off.setActive(false);
    auto& holder = engine.createObject("holder");
    auto& visible = engine.createObject("target", &holder);
    visible.setTag("Goal");

    EXPECT_EQ(engine.find("target"), &visible);
    EXPECT_EQ(engine.findWithTag("Goal"), &visible);
    EXPECT_EQ(engine.find("crate"), nullptr);
    EXPECT_EQ(engine.find("nobody"), nullptr);
    holder.setActive(false);
    EXPECT_EQ(engine.find("target"), nullptr);
    EXPECT_EQ(engine.findWithTag("Goal"), nullptr);
    // Only the first target comes back: the second is still off itself, and the third is under the
    // holder switched off above.
    crate.setActive(true);
    EXPECT_EQ(engine.find("target"), &hidden);
}

TEST(Lookup, FindLooksInTheCurrentSceneBeforeThePersistentOne) {
    eng::Engine engine;
    auto& kept = engine.createObject("music");
    engine.keepAcrossScenes(kept);
    EXPECT_EQ(engine.find("music"), &kept);
    // Created later than the kept object and still found first, so creation order does not decide.
    auto& local = engine.createObject("music");
    EXPECT_EQ(engine.find("music"), &local);
}

TEST(Lookup, ComponentInParentIsTheNearest) {
    TestWorld w;
    auto& grand = w.recorded("grand");
    auto& parent = w.recorded("parent", &grand);
    auto& plain = w.engine.createObject("plain", &parent);
    auto& self = w.recorded("self", &plain);
    auto& loose = w.engine.createObject("loose");

    EXPECT_EQ(self.getComponentInParent<Recorder>(), &w.recorderOf(self));
    // The search starts at the object itself and goes outward; this one has no recorder, so the
    // answer is its parent's and not the one further up.
    EXPECT_EQ(plain.getComponentInParent<Recorder>(), &w.recorderOf(parent));
    EXPECT_EQ(parent.getComponentInParent<Recorder>(), &w.recorderOf(parent));
    EXPECT_EQ(loose.getComponentInParent<Recorder>(), nullptr);
}

} // namespace
} // namespace coretest
