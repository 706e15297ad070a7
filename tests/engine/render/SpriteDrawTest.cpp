// SPDX-License-Identifier: MIT
// World sprites: where the camera puts them, how turns, scales, pivots and flips place and
// orient the picture, which one lies on top, tints, and what happens without a picture.
#include <functional>

#include <gtest/gtest.h>

#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using eng::Vec2;
using eng::Vec3;

struct WorldBox {
    float x0, y0, x1, y1;
};

// The box is drawn in colour: its middle and points 2 pixels inside each edge show it,
// points 3 pixels outside each edge show the background.
void expectCovers(const RenderWorld& w, WorldBox b, Rgb colour) {
    const float in = 2 / w.pixelsPerUnit(), out = 3 / w.pixelsPerUnit();
    const float mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
    const struct {
        const char* where;
        Vec3 p;
        Rgb expect;
    } samples[] = {
        {"middle", {mx, my}, colour},
        {"inside left", {b.x0 + in, my}, colour},
        {"inside right", {b.x1 - in, my}, colour},
        {"inside bottom", {mx, b.y0 + in}, colour},
        {"inside top", {mx, b.y1 - in}, colour},
        {"outside left", {b.x0 - out, my}, kBackground},
        {"outside right", {b.x1 + out, my}, kBackground},
        {"outside bottom", {mx, b.y0 - out}, kBackground},
        {"outside top", {mx, b.y1 + out}, kBackground},
    };
    for (const auto& s : samples) {
        const Rgb got = w.atWorld(s.p);
        EXPECT_TRUE(near(got, s.expect)) << s.where << " at world (" << s.p.x << "," << s.p.y << "): " << got
                                         << ", expected " << s.expect;
    }
}

struct Placement {
    const char* name;
    int width, height;
    float cameraSize;
    Vec3 cameraAt;
    Vec3 at;
    float w, h;
    Vec2 pivot;
};

class SpritePlacement : public ::testing::TestWithParam<Placement> {};

TEST_P(SpritePlacement, DrawnWhereTheCameraMapsIt) {
    const Placement& c = GetParam();
    RenderWorld w(c.width, c.height);
    w.camera(c.cameraSize, c.cameraAt);
    w.sprite("red", c.at, c.w, c.h, c.pivot);
    w.frame();
    const float x0 = c.at.x - c.pivot.x * c.w, y0 = c.at.y - c.pivot.y * c.h;
    expectCovers(w, {x0, y0, x0 + c.w, y0 + c.h}, kRed);
}

INSTANTIATE_TEST_SUITE_P(
    Views, SpritePlacement,
    ::testing::Values(Placement{"CentredCamera", 1280, 720, 5, {}, {1, 1, 0}, 2, 1, {0.5f, 0.5f}},
                      Placement{
                          "MovedCameraCornerPivot", 1920, 1080, 2.5f, {3, -2, 0}, {2.5f, -1.5f, 0}, 1, 1.5f, {0, 0}},
                      Placement{"SquareOutputTopRightPivot", 800, 800, 4, {}, {-2, 1, 0}, 1.2f, 0.6f, {1, 1}},
                      Placement{"LowerLeftOfAWideView", 1280, 720, 5, {}, {-7, -3.5f, 0}, 1, 1, {0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Turned {
    const char* name;
    float degrees;
    Vec3 parentScale;
    Vec2 pivot;
    bool flipX, flipY;
    WorldBox expect;
};

class SpriteTransform : public ::testing::TestWithParam<Turned> {};

// A 3 x 0.5 sprite at the origin, on a parent that scales it.
TEST_P(SpriteTransform, TurnScaleAndFlipPlaceThePicture) {
    const Turned& c = GetParam();
    RenderWorld w;
    w.camera();
    eng::SceneObject& parent = w.engine.createObject("Parent");
    parent.setLocalScale(c.parentScale);
    auto& d = w.sprite("red", {}, 3, 0.5f, c.pivot, 0, &parent);
    d.object().setLocalEulerAngles({0, 0, c.degrees});
    d.flipX = c.flipX;
    d.flipY = c.flipY;
    w.frame();
    expectCovers(w, c.expect, kRed);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, SpriteTransform,
    ::testing::Values(
        Turned{"Unturned", 0, {1, 1, 1}, {0.5f, 0.5f}, false, false, {-1.5f, -0.25f, 1.5f, 0.25f}},
        Turned{"QuarterTurnSwapsExtent", 90, {1, 1, 1}, {0.5f, 0.5f}, false, false, {-0.25f, -1.5f, 0.25f, 1.5f}},
        Turned{"QuarterTurnAboutLeftPivotPointsUp", 90, {1, 1, 1}, {0, 0.5f}, false, false, {-0.25f, 0, 0.25f, 3}},
        Turned{"ThreeQuarterTurnPointsDown", 270, {1, 1, 1}, {0, 0.5f}, false, false, {-0.25f, -3, 0.25f, 0}},
        Turned{"ParentScaleStretches", 0, {2, 1, 1}, {0.5f, 0.5f}, false, false, {-3, -0.25f, 3, 0.25f}},
        Turned{"FlipXMirrorsAcrossThePivot", 0, {1, 1, 1}, {0, 0.5f}, true, false, {-3, -0.25f, 0, 0.25f}},
        Turned{"NegativeScaleMirrorsAcrossThePivot", 0, {-1, 1, 1}, {0, 0.5f}, false, false, {-3, -0.25f, 0, 0.25f}},
        Turned{"FlipYMirrorsAcrossABottomPivot", 0, {1, 1, 1}, {0.5f, 0}, false, true, {-1.5f, -0.5f, 1.5f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Facing {
    const char* name;
    const char* picture;
    float degrees;
    bool flipX, flipY;
    Rgb upperLeft, upperRight, lowerLeft, lowerRight;
};

class SpriteOrientation : public ::testing::TestWithParam<Facing> {};

// A 2 x 2 two-colour sprite at the origin: each quarter shows the half the pose brings there.
TEST_P(SpriteOrientation, PictureFacesThePose) {
    const Facing& c = GetParam();
    RenderWorld w;
    w.camera();
    auto& d = w.sprite(c.picture, {}, 2, 2);
    d.object().setLocalEulerAngles({0, 0, c.degrees});
    d.flipX = c.flipX;
    d.flipY = c.flipY;
    w.frame();
    EXPECT_TRUE(near(w.atWorld({-0.5f, 0.5f}), c.upperLeft)) << w.atWorld({-0.5f, 0.5f});
    EXPECT_TRUE(near(w.atWorld({0.5f, 0.5f}), c.upperRight)) << w.atWorld({0.5f, 0.5f});
    EXPECT_TRUE(near(w.atWorld({-0.5f, -0.5f}), c.lowerLeft)) << w.atWorld({-0.5f, -0.5f});
    EXPECT_TRUE(near(w.atWorld({0.5f, -0.5f}), c.lowerRight)) << w.atWorld({0.5f, -0.5f});
}

INSTANTIATE_TEST_SUITE_P(
    Poses, SpriteOrientation,
    ::testing::Values(Facing{"HalvesAsDrawn", "halves", 0, false, false, kRed, kBlue, kRed, kBlue},
                      Facing{"HalvesFlippedX", "halves", 0, true, false, kBlue, kRed, kBlue, kRed},
                      Facing{"HalvesHalfTurn", "halves", 180, false, false, kBlue, kRed, kBlue, kRed},
                      Facing{"HalvesQuarterTurnLeftGoesDown", "halves", 90, false, false, kBlue, kBlue, kRed, kRed},
                      Facing{"HalvesFlippedThenTurned", "halves", 90, true, false, kRed, kRed, kBlue, kBlue},
                      Facing{"StackedFlippedY", "stacked", 0, false, true, kBlue, kBlue, kRed, kRed},
                      Facing{"StackedQuarterTurnTopGoesLeft", "stacked", 90, false, false, kRed, kBlue, kRed, kBlue}),
    [](const auto& info) { return std::string(info.param.name); });

struct Overlap {
    const char* name;
    int redOrder, blueOrder; // red is made first
    Rgb expect;
};

class SpriteSorting : public ::testing::TestWithParam<Overlap> {};

TEST_P(SpriteSorting, SortingOrderDecidesWhatLiesOnTop) {
    const Overlap& c = GetParam();
    RenderWorld w;
    w.camera();
    w.sprite("red", {0, 0}, 2, 2, {0.5f, 0.5f}, c.redOrder);
    w.sprite("blue", {1, 0}, 2, 2, {0.5f, 0.5f}, c.blueOrder);
    w.frame();
    EXPECT_EQ(w.atWorld({0.5f, 0}), c.expect);
    EXPECT_EQ(w.atWorld({-0.5f, 0}), kRed);
    EXPECT_EQ(w.atWorld({1.5f, 0}), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Orders, SpriteSorting,
                         ::testing::Values(Overlap{"HigherFirstStaysOnTop", 1, 0, kRed},
                                           Overlap{"HigherSecondOnTop", 0, 1, kBlue},
                                           Overlap{"TieGoesToTreeOrder", 0, 0, kBlue},
                                           Overlap{"NegativeOrders", -5, -10, kRed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteSorting, TiesFollowTheTreeNotCreationOrder) {
    RenderWorld w;
    w.camera();
    auto& first = w.sprite("red", {-3, 0}, 1, 1);
    w.sprite("blue", {0, 0}, 2, 2);
    // Made last, but a child of the first root: it comes before the second root in the tree.
    w.sprite("white", {0, 0}, 1, 1, {0.5f, 0.5f}, 0, &first.object());
    w.frame();
    EXPECT_EQ(w.atWorld({0, 0}), kBlue);
}

struct Shown {
    const char* name;
    std::function<void(eng::SpriteDisplay&, eng::SceneObject& parent)> change;
    Rgb expect;
};

class SpriteVisibility : public ::testing::TestWithParam<Shown> {};

// A white sprite on a parent, changed one way or another.
TEST_P(SpriteVisibility, TintAndActiveFlagsDecideWhatShows) {
    const Shown& c = GetParam();
    RenderWorld w;
    w.camera();
    eng::SceneObject& parent = w.engine.createObject("Parent");
    auto& d = w.sprite("white", {}, 2, 2, {0.5f, 0.5f}, 0, &parent);
    c.change(d, parent);
    w.frame();
    EXPECT_TRUE(near(w.atWorld({}), c.expect, 3)) << w.atWorld({});
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SpriteVisibility,
    ::testing::Values(Shown{"AsIs", [](auto&, auto&) {}, kWhite},
                      Shown{"TintedGreen",
                            [](auto& d, auto&) {
                                d.color = {0, 1, 0, 1};
                            },
                            Rgb{0, 255, 0}},
                      Shown{"HalfTransparent",
                            [](auto& d, auto&) {
                                d.color = {1, 1, 1, 0.5f};
                            },
                            Rgb{153, 153, 153}},
                      Shown{"Invisible", [](auto& d, auto&) { d.color.a = 0; }, kBackground},
                      Shown{"ObjectInactive", [](auto& d, auto&) { d.object().setActive(false); }, kBackground},
                      Shown{"ParentInactive", [](auto&, auto& p) { p.setActive(false); }, kBackground},
                      Shown{"DisplayDisabled", [](auto& d, auto&) { d.setEnabled(false); }, kBackground},
                      Shown{"NoSprite", [](auto& d, auto&) { d.sprite.reset(); }, kBackground}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpriteDraw, DisplaysOfOnePictureKeepTheirOwnTints) {
    RenderWorld w;
    w.camera();
    w.sprite("white", {-2, 0}, 1, 1).color = {1, 0, 0, 1};
    w.sprite("white", {0, 0}, 1, 1);
    w.sprite("white", {2, 0}, 1, 1).color = {0, 0, 1, 1};
    w.frame();
    EXPECT_EQ(w.atWorld({-2, 0}), kRed);
    EXPECT_EQ(w.atWorld({0, 0}), kWhite);
    EXPECT_EQ(w.atWorld({2, 0}), kBlue);
    EXPECT_EQ(w.renderer->svgRasterisations(), 1u);
}

// A frame under an opaque picture over the whole output skips its clear: a later frame where
// the picture no longer covers it (moved aside, faded or turned) shows the background there
// again, not what the earlier frame left.
TEST(SpriteDraw, AClearIsSkippedOnlyUnderAPictureOverTheWholeOutput) {
    const struct {
        const char* name;
        std::function<void(eng::SpriteDisplay&)> change;
    } cases[] = {
        {"moved aside",
         [](eng::SpriteDisplay& d) {
             d.object().setPosition({12, 0, 0});
         }},
        {"faded", [](eng::SpriteDisplay& d) { d.color.a = 0.0f; }},
        {"turned",
         [](eng::SpriteDisplay& d) {
             d.object().setLocalEulerAngles({0, 0, 30});
         }},
    };
    for (const auto& c : cases) {
        RenderWorld w;
        w.camera();
        // Just over the view, so a turn uncovers its corners.
        const float ppu = w.pixelsPerUnit();
        eng::SpriteDisplay& cover = w.sprite("white", {}, 1280 / ppu + 0.2f, 720 / ppu + 0.2f);
        cover.color = {1, 0, 0, 1};
        w.frame();
        ASSERT_EQ(w.at(5, 5), kRed) << c.name;
        c.change(cover);
        w.frame();
        EXPECT_EQ(w.at(5, 5), kBackground) << c.name;
    }
}

TEST(SpriteDraw, WithoutAMainCameraOnlyClears) {
    RenderWorld w;
    w.sprite("white", {}, 20, 20);
    w.frame();
    for (auto [x, y] : {std::pair{640, 360}, {0, 0}, {1279, 719}}) EXPECT_EQ(w.at(x, y), (Rgb{0, 0, 0}));
}

TEST(SpriteDraw, MissingOrUnreadablePictureDrawsAPlaceholderAndWarnsOnce) {
    for (const char* picture : {"nowhere", "broken"}) {
        SCOPED_TRACE(picture);
        eng::LogCapture log;
        RenderWorld w;
        w.camera();
        w.sprite(picture, {2, 1}, 2, 1);
        for (int i = 0; i < 3; ++i) w.frame();
        expectCovers(w, {1, 0.5f, 3, 1.5f}, kMagenta);
        EXPECT_EQ(linesMentioning(log, picture), 1u);
    }
}

TEST(SpriteTextureCache, ASteadySizeIsRasterisedOnce) {
    RenderWorld w;
    w.camera();
    w.sprite("red", {-2, 0}, 1, 1);
    w.sprite("red", {2, 0}, 1, 1);
    for (int i = 0; i < 20; ++i) w.frame();
    EXPECT_EQ(w.renderer->svgRasterisations(), 1u);
}

TEST(SpriteTextureCache, APictureLongUnusedIsFreedAndMadeAgainAndHoldsNothingMeanwhile) {
    const struct {
        int hiddenFrames;
        std::size_t rasterisations;
    } cases[] = {{10, 1}, {700, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hiddenFrames);
        RenderWorld w;
        w.camera();
        auto& d = w.sprite("halves", {}, 1, 1); // two colours: held pixel for pixel
        w.frame();
        const auto side = static_cast<std::size_t>(w.pixelsPerUnit());
        const std::size_t held = side * side * 4;
        EXPECT_EQ(w.renderer->pictureBytes(), held);
        d.object().setActive(false);
        for (int i = 0; i < c.hiddenFrames; ++i) w.frame();
        EXPECT_EQ(w.renderer->pictureBytes(), c.rasterisations == 1 ? held : 0u) << "a freed picture holds nothing";
        d.object().setActive(true);
        w.frame();
        EXPECT_EQ(w.renderer->svgRasterisations(), c.rasterisations);
        EXPECT_EQ(w.atWorld({-0.25f, 0, 0}), kRed);
    }
}

TEST(SpriteTextureCache, OffScreenSpritesAreNotRasterised) {
    RenderWorld w;
    w.camera();
    w.sprite("red", {30, 0}, 1, 1);
    w.sprite("blue", {0, -12}, 2, 2);
    w.frame();
    EXPECT_EQ(w.renderer->svgRasterisations(), 0u);
}

TEST(SpriteTextureCache, AGrowingSpriteReusesSteppedSizesThenSettlesExactly) {
    RenderWorld w;
    w.camera();
    auto& d = w.sprite("red", {}, 1, 1);
    // Growing to 1.9 times over 40 frames: a new picture every frame would be 40.
    for (int i = 0; i <= 40; ++i) {
        const float s = 1 + 0.9f * static_cast<float>(i) / 40;
        d.object().setLocalScale({s, s, 1});
        w.frame();
    }
    const std::size_t whileGrowing = w.renderer->svgRasterisations();
    EXPECT_GE(whileGrowing, 2u);
    EXPECT_LE(whileGrowing, 12u);
    expectCovers(w, {-0.95f, -0.95f, 0.95f, 0.95f}, kRed);

    // Held still, it is made once more at exactly its size, and then left alone.
    for (int i = 0; i < 60; ++i) w.frame();
    EXPECT_EQ(w.renderer->svgRasterisations(), whileGrowing + 1);
}

// A full-screen picture on the first frame is rasterised in bands of rows on several threads:
// put together, they must be the picture, with no band shifted, missing or seamed.
TEST(SpriteTextureCache, ALargePictureMadeInBandsIsWholeAndInPlace) {
    const struct {
        const char* picture;
        bool topBottom; // red over blue; else red left of blue
    } cases[] = {{"stacked", true}, {"halves", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        RenderWorld w(1280, 720);
        w.camera();
        w.sprite(c.picture, {}, 10, 10); // 720 x 720 pixels in the middle
        w.frame();
        EXPECT_EQ(w.renderer->svgRasterisations(), 1u);
        int wrong = 0;
        for (int y = 2; y < 718; y += 1) {
            for (int x : {282, 400, 638, 642, 900, 997}) {
                if (std::abs(y - 360) <= 1 || std::abs(x - 640) <= 2) continue; // the edge between them
                const bool red = c.topBottom ? y < 360 : x < 640;
                if (!near(w.at(x, y), red ? kRed : kBlue)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(w.at(200, 360), kBackground) << "nothing drawn beside the picture";
    }
}

// Opaque pictures are copied without blending; drawn faded or turned they must still show
// what lies beneath (a half-faded red over blue, the background at a turned square's corners).
TEST(SpriteDraw, OpaquePicturesFadedOrTurnedStillShowWhatIsBeneath) {
    RenderWorld w;
    w.camera();
    w.sprite("blue", {-2, 0}, 2, 2, {0.5f, 0.5f}, 0);
    w.sprite("red", {-2, 0}, 2, 2, {0.5f, 0.5f}, 1).color = {1, 1, 1, 0.5f};
    auto& turned = w.sprite("red", {2, 0}, 2, 2);
    turned.object().setLocalEulerAngles({0, 0, 45});
    w.frame();
    w.frame();
    EXPECT_TRUE(near(w.atWorld({-2, 0, 0}), {128, 0, 128}, 16)) << w.atWorld({-2, 0, 0});
    EXPECT_EQ(w.atWorld({2, 0, 0}), kRed);
    EXPECT_EQ(w.atWorld({2.9f, 0.9f, 0}), kBackground) << "outside the turned square";
}

// A sprite swinging between two turns and holding each for a few frames (a flag, a bow at
// rest) is turned once for each on the software renderer and then copied; one taking the two
// turns in turn every frame is turned by SDL each time (a copy would not repay). Either way it
// looks the same on every frame of a turn, as when SDL turned it.
TEST(SpriteDraw, ASpriteSwingingBetweenTwoTurnsIsTurnedOnceForEachTurnItHolds) {
    const struct {
        const char* name;
        int framesATurn;
        std::size_t made;
    } cases[] = {{"holding each turn", 4, 2}, {"turning every frame", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderWorld w;
        w.camera();
        auto& flag = w.sprite("halves", {0, 0}, 3, 2, {0.5f, 1.0f});
        std::vector<std::vector<Rgb>> looks[2];
        const std::vector<eng::Vec3> probes{{-1.2f, -0.3f, 0}, {1.2f, -0.3f, 0}, {0.1f, -1.9f, 0}, {-1.45f, -1.9f, 0}};
        for (int frame = 0; frame < 8 * c.framesATurn; ++frame) {
            const int side = frame / c.framesATurn % 2;
            flag.object().setLocalEulerAngles({0, 0, side ? 10.0f : -10.0f});
            w.frame();
            std::vector<Rgb> look;
            for (const eng::Vec3& p : probes) look.push_back(w.atWorld(p));
            looks[side].push_back(look);
        }
        EXPECT_EQ(w.renderer->turnsMade(), c.made);
        EXPECT_EQ(w.renderer->turnsKept(), c.made);
        for (const auto& side : looks)
            for (const auto& look : side) EXPECT_EQ(look, side.front());
        EXPECT_NE(looks[0].front(), looks[1].front()) << "the two turns look apart";
    }
}

} // namespace
} // namespace rendertest
