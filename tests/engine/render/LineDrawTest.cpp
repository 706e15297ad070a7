// SPDX-License-Identifier: MIT
// Line drawings: the strip runs exactly through its points at its widths (the bow string
// must meet the arrow's nock), in the material's colour, sorted among the sprites.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/LineDrawing.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using eng::Vec3;

// Adds a line to a new object and returns the component, which belongs to the world's engine, so
// the reference is good only while w lives. The count is set first, so that every index the loop
// writes is within it. Colour, material and sorting are left to the caller, who must set them
// before frame().
eng::LineDrawing& addLine(RenderWorld& w, const std::vector<Vec3>& points, float startWidth, float endWidth) {
    auto& line = w.engine.createObject("Line").addComponent<eng::LineDrawing>();
    line.setPositionCount(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) line.setPosition(static_cast<int>(i), points[i]);
    line.startWidth = startWidth;
    line.endWidth = endWidth;
    return line;
}

// Along the segment a -> b (t from 0 to 1, half width in world units at each end): on the
// line and half a half-width beside it shows colour, 3 pixels beyond the edge shows background.
void expectStrip(const RenderWorld& w, Vec3 a, Vec3 b, float halfA, float halfB, Rgb colour) {
    // The two points must differ in x or y, as both parts of the normal are divided by this
    // length. For the Level strip, from (-4,1) to (3,1), the length is 7 and n is (0,1).
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    const Vec3 n{-(b.y - a.y) / len, (b.x - a.x) / len, 0};
    const float pixel = 1 / w.pixelsPerUnit();
    // The samples stop just short of both ends, so how a line is capped does not matter here. The
    // half width is interpolated with t: Tapering goes from 0.3 to 0.05, which gives 0.2375 at
    // t=0.25.
    for (float t : {0.02f, 0.25f, 0.5f, 0.75f, 0.98f}) {
        const Vec3 p = a + (b - a) * t;
        const float half = halfA + (halfB - halfA) * t;
        SCOPED_TRACE(::testing::Message() << "t=" << t << " at world (" << p.x << "," << p.y << ")");
        EXPECT_TRUE(near(w.atWorld(p), colour)) << w.atWorld(p);
        // On a strip only a few pixels across, a point beside the middle could land on a blended
        // edge pixel, so such strips are checked on their middle line alone.
        if (half > 2 * pixel) {
            EXPECT_TRUE(near(w.atWorld(p + n * (half * 0.5f)), colour)) << w.atWorld(p + n * (half * 0.5f));
            EXPECT_TRUE(near(w.atWorld(p - n * (half * 0.5f)), colour)) << w.atWorld(p - n * (half * 0.5f));
        }
        // Three pixels leave room for a softened edge, which is why the background can be compared
        // exactly while the strip's own colour is compared with near().
        for (float side : {1.0f, -1.0f}) {
            const Vec3 beside = p + n * (side * (half + 3 * pixel));
            EXPECT_EQ(w.atWorld(beside), kBackground) << "beside at " << side;
        }
    }
}

struct Strip {
    const char* name;
    Vec3 a, b;
    float startWidth, endWidth;
};

class LineStrip : public ::testing::TestWithParam<Strip> {};

TEST_P(LineStrip, PassesThroughItsPointsAtItsWidth) {
    const Strip& c = GetParam();
    RenderWorld w;
    w.camera();
    addLine(w, {c.a, c.b}, c.startWidth, c.endWidth).color = {1, 0, 0, 1};
    w.frame();
    // addLine takes full widths and expectStrip half widths, hence the division.
    expectStrip(w, c.a, c.b, c.startWidth / 2, c.endWidth / 2, kRed);
}

// The name of each strip becomes part of its test's name, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, LineStrip,
                         ::testing::Values(Strip{"Level", {-4, 1, 0}, {3, 1, 0}, 0.3f, 0.3f},
                                           Strip{"Upright", {2, -3, 0}, {2, 4, 0}, 0.2f, 0.2f},
                                           Strip{"Slanted", {-5, -3, 0}, {4, 2, 0}, 0.25f, 0.25f},
                                           Strip{"Tapering", {-5, 0, 0}, {5, 0, 0}, 0.6f, 0.1f},
                                           Strip{"Thin", {-5, -1, 0}, {5, 2, 0}, 0.03f, 0.03f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The bow string's shape: tip, nock pulled back, tip.
TEST(LineDraw, ABentStringMeetsItsMiddlePoint) {
    RenderWorld w;
    w.camera();
    const Vec3 top{-5, 2, 0}, nock{-6.5f, 0, 0}, bottom{-5, -2, 0};
    addLine(w, {top, nock, bottom}, 0.1f, 0.1f).color = {1, 0, 0, 1};
    w.frame();
    expectStrip(w, top, nock, 0.05f, 0.05f, kRed);
    expectStrip(w, nock, bottom, 0.05f, 0.05f, kRed);
    // The corner is neither cut short nor spiked far past the nock.
    EXPECT_EQ(w.atWorld(nock), kRed);
    // Both arms leave the nock at about 53 degrees from the x axis, so a full mitre would reach
    // 0.05 / 0.8 = 0.0625 to its left. A point 0.3 away is background unless the corner spikes.
    EXPECT_EQ(w.atWorld(nock + Vec3{-0.3f, 0, 0}), kBackground);
}

TEST(LineDraw, ColourIsTheMaterialTimesTheLine) {
    // Colours multiply channel by channel: yellow (1,1,0) times magenta (1,0,1) leaves (1,0,0),
    // which is red.
    const struct {
        const char* name;
        bool material;
        eng::Color line;
        Rgb expect;
    } cases[] = {
        {"line colour alone", false, {0, 0, 1, 1}, kBlue},
        {"material colour on a white line", true, {1, 1, 1, 1}, Rgb{255, 255, 0}},
        {"yellow material on a magenta line", true, {1, 0, 1, 1}, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderWorld w;
        w.camera();
        auto& line = addLine(w, {{-3, 0, 0}, {3, 0, 0}}, 0.5f, 0.5f);
        line.color = c.line;
        if (c.material) {
            line.material = eng::makeMaterial();
            line.material->color = {1, 1, 0, 1};
        }
        w.frame();
        EXPECT_EQ(w.atWorld({0, 0}), c.expect);
    }
}

TEST(LineDraw, LocalPointsMoveWithTheObject) {
    RenderWorld w;
    w.camera();
    auto& line = addLine(w, {{-1, 0, 0}, {1, 0, 0}}, 0.3f, 0.3f);
    line.color = {1, 0, 0, 1};
    // The points now count from the object: a quarter turn takes (-1,0) and (1,0) to (0,-1) and
    // (0,1), and the move by (2,3) puts the ends at (2,2) and (2,4).
    line.useWorldSpace = false;
    line.object().setPosition({2, 3, 0});
    line.object().setLocalEulerAngles({0, 0, 90});
    w.frame();
    expectStrip(w, {2, 2, 0}, {2, 4, 0}, 0.15f, 0.15f, kRed);
}

TEST(LineDraw, ACollapsedOrHiddenLineDrawsNothing) {
    RenderWorld w;
    w.camera();
    // Both points are the same, so the strip has no direction to be widened across. Its width of 1
    // would cover the probe at the origin if anything were drawn.
    addLine(w, {{0, 0, 0}, {0, 0, 0}}, 1, 1).color = {1, 0, 0, 1};
    addLine(w, {{-3, 2, 0}, {3, 2, 0}}, 1, 1).setEnabled(false);
    w.frame();
    EXPECT_EQ(w.atWorld({0, 0}), kBackground);
    EXPECT_EQ(w.atWorld({0, 2}), kBackground);
}

// The string (6) lies over the bow (5) and under the arrow (10).
TEST(LineDraw, SortsAmongTheSprites) {
    RenderWorld w;
    w.camera();
    w.sprite("blue", {-2, 0}, 2, 2, {0.5f, 0.5f}, 5);
    w.sprite("white", {2, 0}, 2, 2, {0.5f, 0.5f}, 10);
    // The line crosses both sprites at y=0, so the colour at each sprite's centre tells which of
    // the two was drawn last.
    auto& line = addLine(w, {{-4, 0, 0}, {4, 0, 0}}, 0.4f, 0.4f);
    line.color = {1, 0, 0, 1};
    line.sortingOrder = 6;
    w.frame();
    EXPECT_EQ(w.atWorld({-2, 0}), kRed);
    EXPECT_EQ(w.atWorld({2, 0}), kWhite);
}

} // namespace
} // namespace rendertest
