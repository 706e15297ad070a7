// SPDX-License-Identifier: MIT
// Canvas scaling, UI rectangles in screen pixels, and grid layouts.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiRect.h"

namespace {

using eng::Rect;
using eng::Vec2;

// Compares the four values separately, to a thousandth of a pixel, so a failure tells which one is
// off; what names the case.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
}

TEST(Canvas, ScaleFactorFollowsTheShortSideFitsTheLayoutOrBlendsAndKeepsItsMinimum) {
    using Mode = eng::Canvas::ScaleMode;
    struct Case {
        int width, height;
        Mode mode;
        float match, minimum, scale;
    };
    const Case cases[] = {
        // The short side against the reference's 1080: portrait as landscape, ultra-wide as 16:9.
        {1920, 1080, Mode::ShortSide, 0.5f, 0, 1},
        {1280, 720, Mode::ShortSide, 0.5f, 0, 2.0f / 3},
        {720, 1280, Mode::ShortSide, 0.5f, 0, 2.0f / 3},
        {3840, 1080, Mode::ShortSide, 0.5f, 0, 1},
        {1080, 1080, Mode::ShortSide, 0.5f, 0, 1},
        // The least size: on it, below it and above it.
        {540, 960, Mode::ShortSide, 0.5f, 0.5f, 0.5f},
        {360, 640, Mode::ShortSide, 0.5f, 0.5f, 0.5f},
        {640, 360, Mode::ShortSide, 0.5f, 0.5f, 0.5f},
        {720, 1280, Mode::ShortSide, 0.5f, 0.5f, 2.0f / 3},
        {640, 360, Mode::FitReference, 0.5f, 0.5f, 0.5f},
        // Fitting the whole layout: the shorter side for it decides.
        {1920, 1080, Mode::FitReference, 0.5f, 0, 1},
        {3840, 2160, Mode::FitReference, 0.5f, 0, 2},
        {960, 2160, Mode::FitReference, 0.5f, 0, 0.5f},
        {4320, 1080, Mode::FitReference, 0.5f, 0, 1},
        {640, 360, Mode::FitReference, 0.5f, 0, 1.0f / 3},
        // Blending, in log space.
        {1920, 1080, Mode::Blend, 0.5f, 0, 1},
        {960, 2160, Mode::Blend, 0.5f, 0, 1},
        {960, 2160, Mode::Blend, 0, 0, 0.5f},
        {960, 2160, Mode::Blend, 1, 0, 2},
    };
    eng::Engine engine;
    auto& canvas = engine.createObject("UICanvas").addComponent<eng::Canvas>();
    for (const auto& c : cases) {
        engine.screen().width = c.width;
        engine.screen().height = c.height;
        canvas.scaleMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        canvas.minimumScale = c.minimum;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f)
            << c.width << "x" << c.height << " mode " << static_cast<int>(c.mode) << " match " << c.match << " minimum "
            << c.minimum;
    }
}

// Creates a named child with a fully specified rectangle, so no expectation below leans on the
// defaults of UiRect. Position and size are in canvas units, before the canvas scale is applied.
eng::UiRect& addRect(eng::Engine& engine, eng::SceneObject& parent, const char* name, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 pivot, Vec2 position, Vec2 size) {
    auto& r = engine.createObject(name, &parent).addComponent<eng::UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

// Screen y grows upwards, so an anchor y of 1 is the top edge. The expected rectangles give the
// lower left corner and the size; at 3840 x 2160 the scale is 2 and each number doubles.
TEST(UiRect, ScreenRectFollowsAnchorsPivotAndCanvasScale) {
    eng::Engine engine;
    auto& root = engine.createObject("UICanvas");
    root.addComponent<eng::Canvas>();
    const Vec2 mid{0.5f, 0.5f};
    // The pivot lands at 960 + 100, 540 + 50; taking off half the size gives the corner 960, 540.
    addRect(engine, root, "centered", mid, mid, mid, {100, 50}, {200, 100});
    // With stretched anchors the size is added to the parent's: 1920 - 100 by 1080 - 100, which
    // leaves 50 on each side.
    auto& stretched = addRect(engine, root, "stretched", {0, 0}, {1, 1}, mid, {}, {-100, -100});
    // Anchor and pivot are both the lower right corner: the parent's right edge is 50 + 1820 =
    // 1870, so a width of 50 starts at 1820.
    addRect(engine, stretched.object(), "in parent's corner", {1, 0}, {1, 0}, {1, 0}, {}, {50, 50});
    // The pivot is the upper left corner, so the top is at 1080 - 20 = 1060 and the bottom 40
    // lower, at 1020.
    addRect(engine, root, "top-left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 40});
    auto& scaled = addRect(engine, root, "half scale", mid, mid, mid, {100, 50}, {200, 100});
    // The scale works around the pivot at 1060, 590: 100 x 50 pixels around it start at 1010, 565.
    scaled.object().setLocalScale({0.5f, 0.5f, 1});
    // Sits on the parent's upper right corner at 1110, 615 and inherits the half scale, so 20
    // units become 10 pixels.
    addRect(engine, scaled.object(), "in scaled parent", {1, 1}, {1, 1}, {0, 0}, {}, {20, 20});
    auto& rotated = addRect(engine, root, "rotated", mid, mid, mid, {100, 50}, {200, 100});
    // The same expectation as for "centered": a rotation does not change what screenRect()
    // reports.
    rotated.object().setLocalEulerAngles({0, 0, 45});

    struct Case {
        const char* name;
        Rect at1920, at3840; // 1920 x 1080 (scale 1) and 3840 x 2160 (scale 2)
    };
    const Case cases[] = {
        {"centered", {960, 540, 200, 100}, {1920, 1080, 400, 200}},
        {"stretched", {50, 50, 1820, 980}, {100, 100, 3640, 1960}},
        {"in parent's corner", {1820, 50, 50, 50}, {3640, 100, 100, 100}},
        {"top-left", {10, 1020, 100, 40}, {20, 2040, 200, 80}},
        {"half scale", {1010, 565, 100, 50}, {2020, 1130, 200, 100}},
        {"in scaled parent", {1110, 615, 10, 10}, {2220, 1230, 20, 20}},
        {"rotated", {960, 540, 200, 100}, {1920, 1080, 400, 200}},
    };
    // The same objects are measured at both sizes with only the screen changed, so nothing may be
    // left over from the first pass.
    for (int pass = 0; pass < 2; ++pass) {
        engine.screen().width = pass == 0 ? 1920 : 3840;
        engine.screen().height = pass == 0 ? 1080 : 2160;
        for (const auto& c : cases) {
            const eng::SceneObject* o = engine.find(c.name);
            ASSERT_NE(o, nullptr) << c.name;
            expectRect(o->getComponent<eng::UiRect>()->screenRect(), pass == 0 ? c.at1920 : c.at3840,
                       std::string(c.name) + " at " + std::to_string(engine.screen().width));
        }
    }
}

// A rectangle with an aspect keeps that shape, the largest inside its free rectangle, centred;
// one that fits its parent shrinks with its children about its anchor until it lies within
// the margin, and never grows. Measured on a 1920x1080 canvas at scale 1.
TEST(UiRect, AKeptShapeAndAFitInTheParentTakeTheirChildrenAlong) {
    eng::Engine engine;
    engine.screen().width = 1920;
    engine.screen().height = 1080;
    auto& root = engine.createObject("UICanvas");
    root.addComponent<eng::Canvas>();
    const Vec2 mid{0.5f, 0.5f};
    constexpr float kOffCentre = 520.0f / 540.0f;
    struct Case {
        const char* name;
        Vec2 anchor, position, size;
        float aspect;
        bool fit;
        Rect expected, child; // the child: 100x50 at the rectangle's top right corner
    };
    const Case cases[] = {
        // Wider than 16:9: narrowed about the middle; taller: shortened.
        {"wide, kept 16:9", mid, {}, {1920, 540}, 16.0f / 9, false, {480, 270, 960, 540}, {1340, 760, 100, 50}},
        {"tall, kept 16:9", mid, {}, {960, 1080}, 16.0f / 9, false, {480, 270, 960, 540}, {1340, 760, 100, 50}},
        // Fitting: wider than the canvas less 20 on each side, it shrinks about the middle.
        {"too wide, fitted", mid, {}, {3760, 500}, 0, true, {20, 415, 1880, 250}, {1850, 640, 50, 25}},
        // On the margin it keeps its size; inside it, too.
        {"on the margin", mid, {}, {1880, 500}, 0, true, {20, 290, 1880, 500}, {1800, 740, 100, 50}},
        {"inside", mid, {}, {1000, 500}, 0, true, {460, 290, 1000, 500}, {1360, 740, 100, 50}},
        // Anchored at the top and inside the margin: an edge on the near side of the anchor
        // needs no room beyond it.
        {"top, inside", {0.5f, 1}, {0, -300}, {400, 200}, 0, true, {760, 680, 400, 200}, {1060, 830, 100, 50}},
        // Off centre, the anchor stays put: its offset shrinks with it. From the middle down to
        // its bottom edge is 540, to the margin 520.
        {"off centre, fitted",
         mid,
         {0, -340},
         {1000, 400},
         0,
         true,
         {960 - 500 * kOffCentre, 20, 1000 * kOffCentre, 400 * kOffCentre},
         {960 + 400 * kOffCentre, 20 + 350 * kOffCentre, 100 * kOffCentre, 50 * kOffCentre}},
    };
    for (const auto& c : cases) {
        auto& r = addRect(engine, root, c.name, c.anchor, c.anchor, mid, c.position, c.size);
        r.aspect = c.aspect;
        r.fitInParent = c.fit;
        addRect(engine, r.object(), "corner", {1, 1}, {1, 1}, {1, 1}, {}, {100, 50});
    }
    for (const auto& c : cases) {
        const eng::SceneObject* o = engine.find(c.name);
        expectRect(o->getComponent<eng::UiRect>()->screenRect(), c.expected, c.name);
        expectRect(o->findChild("corner")->getComponent<eng::UiRect>()->screenRect(), c.child,
                   std::string(c.name) + ", its child");
    }
}

TEST(GridLayout, PlacesActiveChildrenInRowsFromTheStartCorner) {
    struct Case {
        const char* name;
        eng::GridLayout::Corner corner;
        eng::GridLayout::Constraint constraint;
        int constraintCount;
        bool centred;
        Vec2 centers[4]; // of the four active children, in order
    };
    // A 330 x 300 grid centred on a 1920 x 1080 screen: x 795..1125, y 390..690.
    const Case cases[] = {
        {"upper-left, as many columns as fit (3)",
         eng::GridLayout::Corner::UpperLeft,
         eng::GridLayout::Constraint::Flexible,
         2,
         false,
         {{845, 640}, {955, 640}, {1065, 640}, {845, 530}}},
        {"lower-right, two columns",
         eng::GridLayout::Corner::LowerRight,
         eng::GridLayout::Constraint::FixedColumnCount,
         2,
         false,
         {{1075, 440}, {965, 440}, {1075, 550}, {965, 550}}},
        {"upper-left, three rows: two columns for four cells",
         eng::GridLayout::Corner::UpperLeft,
         eng::GridLayout::Constraint::FixedRowCount,
         3,
         false,
         {{845, 640}, {955, 640}, {845, 530}, {955, 530}}},
        // Two columns take 210 of the 330 units: 60 on either side.
        {"upper-left, two columns centred",
         eng::GridLayout::Corner::UpperLeft,
         eng::GridLayout::Constraint::FixedColumnCount,
         2,
         true,
         {{905, 640}, {1015, 640}, {905, 530}, {1015, 530}}},
    };
    for (const auto& c : cases) {
        eng::Engine engine;
        engine.screen().width = 1920;
        engine.screen().height = 1080;
        auto& root = engine.createObject("UICanvas");
        root.addComponent<eng::Canvas>();
        const Vec2 mid{0.5f, 0.5f};
        auto& gridRect = addRect(engine, root, "grid", mid, mid, mid, {}, {330, 300});
        auto& grid = gridRect.object().addComponent<eng::GridLayout>();
        grid.spacing = {10, 10};
        grid.startCorner = c.corner;
        grid.constraint = c.constraint;
        grid.centred = c.centred;
        grid.constraintCount = c.constraintCount;
        std::vector<eng::UiRect*> active;
        for (int i = 0; i < 5; ++i) {
            auto& cell = addRect(engine, gridRect.object(), "cell", mid, mid, mid, {}, {1, 1});
            if (i == 1)
                cell.object().setActive(false); // takes no cell
            else
                active.push_back(&cell);
        }
        engine.runFrame(1 / 60.f);
        for (std::size_t i = 0; i < active.size(); ++i) {
            const Vec2 p = active[i]->screenCenter();
            EXPECT_NEAR(p.x, c.centers[i].x, 1e-3f) << c.name << ", child " << i;
            EXPECT_NEAR(p.y, c.centers[i].y, 1e-3f) << c.name << ", child " << i;
            EXPECT_NEAR(active[i]->screenRect().width, 100, 1e-3f) << c.name;
        }
    }
}

} // namespace
