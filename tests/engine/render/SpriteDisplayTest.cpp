// SPDX-License-Identifier: MIT
// World bounds of sprite displays under scale, rotation, pivot, flip and a parent.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/render/SpriteDisplay.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// Checks the world bounds of a sprite display against boxes worked out by hand, without a renderer
// or a frame: objects are posed, given a sprite, and asked for their bounds directly. The label is
// printed on a mismatch, which tells apart the table cases that share one test.
void expectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

struct BoundsCase {
    const char* name;
    Vec2 pivot;
    Vec3 position, scale;
    float rotationZ;
    bool flipX;
    Vec3 center, size;
};

TEST(SpriteDisplay, BoundsFollowTheWorldTransform) {
    // A 2 x 1 sprite.
    const BoundsCase cases[] = {
        {"scaled", {0.5f, 0.5f}, {1, 2}, {2, 3, 1}, 0, false, {1, 2}, {4, 3}},
        {"scaled, quarter turn", {0.5f, 0.5f}, {1, 2}, {2, 3, 1}, 90, false, {1, 2}, {3, 4}},
        {"corner pivot, quarter turn", {0, 0}, {1, 2}, {2, 3, 1}, 90, false, {-0.5f, 4}, {3, 4}},
        {"eighth turn", {0.5f, 0.5f}, {}, {1, 1, 1}, 45, false, {}, {2.12132f, 2.12132f}},
        {"corner pivot, flipped", {0, 0}, {}, {1, 1, 1}, 0, true, {-1, 0.5f}, {2, 1}},
    };
    eng::Engine engine;
    for (const auto& c : cases) {
        auto& o = engine.createObject(c.name);
        o.setPosition(c.position);
        o.setLocalScale(c.scale);
        o.setEulerAngles({0, 0, c.rotationZ});
        auto& display = o.addComponent<eng::SpriteDisplay>();
        display.sprite = std::make_shared<eng::Sprite>(eng::Sprite{"s", 2, 1, c.pivot});
        display.flipX = c.flipX;
        // For the corner pivot with a quarter turn, the scaled sprite is 4 x 3 and its centre lies
        // (2, 1.5) from the pivot. Turning makes that (-1.5, 2), and adding the position (1, 2)
        // gives (-0.5, 4), with the size swapped to 3 x 4.
        const eng::Bounds b = display.bounds();
        expectNear(b.center, c.center, c.name);
        expectNear(b.size, c.size, c.name);
        expectNear(b.max() - b.min(), c.size, c.name);
    }
}

TEST(SpriteDisplay, BoundsIncludeTheParentTransform) {
    eng::Engine engine;
    auto& parent = engine.createObject("parent");
    parent.setPosition({10, 0});
    parent.setLocalScale({2, 2, 1});
    parent.setEulerAngles({0, 0, 90});
    auto& child = engine.createObject("child", &parent);
    child.setLocalPosition({1, 0});
    auto& display = child.addComponent<eng::SpriteDisplay>();
    display.sprite = std::make_shared<eng::Sprite>(eng::Sprite{"s", 2, 1});
    const eng::Bounds b = display.bounds();
    // The parent scales the child's offset (1, 0) to (2, 0), turns it to (0, 2) and moves it to
    // (10, 2). The 2 x 1 sprite likewise grows to 4 x 2 and turns to 2 x 4.
    expectNear(b.center, {10, 2}, "center");
    expectNear(b.size, {2, 4}, "size");
}

} // namespace
