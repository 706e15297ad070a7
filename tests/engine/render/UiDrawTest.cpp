// SPDX-License-Identifier: MIT
// The UI over the world: images and raw textures in their rectangles at several output sizes
// (HiDPI included), turned and aspect-kept images, text inside its rectangle, aligned and
// scaled with the canvas, and text rendered once until it changes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using eng::Vec2;

// A box in output pixels, origin bottom-left.
struct Box {
    // x0 and y0 are the lower edges and must be less than x1 and y1: expectCovers steps inwards
    // from x0 by adding and from x1 by subtracting, so a swapped box would sample the wrong side
    // of its edges.
    float x0, y0, x1, y1;
};

// The anchors span the whole parent and sizeDelta adds nothing, so the root rectangle always fills
// the screen. Everything placed below it is given in units of the 1920 x 1080 reference, which on
// a 1280 x 720 output makes each unit 2/3 of a pixel.
eng::SceneObject& makeCanvas(RenderWorld& w) {
    eng::SceneObject& o = w.engine.createObject("Canvas");
    o.addComponent<eng::Canvas>().referenceResolution = {1920, 1080};
    auto& r = o.addComponent<eng::UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.sizeDelta = {0, 0};
    return o;
}

// Both anchors are the same point, so sizeDelta is the element's size itself and position is the
// offset from the anchor to the pivot. A test that wants a stretched element passes a zero size
// and then moves the anchors apart.
eng::SceneObject& element(RenderWorld& w, eng::SceneObject& parent, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    eng::SceneObject& o = w.engine.createObject("Element", &parent);
    auto& r = o.addComponent<eng::UiRect>();
    r.anchorMin = anchor;
    r.anchorMax = anchor;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

// The component is returned so that a case can go on to tint, disable or aspect-keep it in the
// same expression.
eng::UiImage& image(eng::SceneObject& o, const std::string& picture) {
    auto& i = o.addComponent<eng::UiImage>();
    i.sprite = testSprite(picture, 1, 1);
    return i;
}

// The element's rectangle in output pixels.
Box outputBox(RenderWorld& w, const eng::SceneObject& o) {
    // screenRect() is in the engine's screen points, while the pixels read back are output pixels.
    // On the HiDpi row 1920 / 960 gives a factor of 2; where both sizes agree the factor is 1.
    const eng::Rect r = o.getComponent<eng::UiRect>()->screenRect();
    const float sx = static_cast<float>(w.width()) / static_cast<float>(w.engine.screen().width);
    const float sy = static_cast<float>(w.height()) / static_cast<float>(w.engine.screen().height);
    return {r.x * sx, r.y * sy, (r.x + r.width) * sx, (r.y + r.height) * sy};
}

// Middle and 2 pixels inside each edge show colour; 3 pixels outside each edge show outside.
void expectCovers(const RenderWorld& w, Box b, Rgb colour, Rgb outside = kBackground) {
    // The margins leave room for edges that fall between pixels: 100 reference units land at 66.7
    // on a 720-line output, so the pixels right at the edge may be blends. The box has to be wider
    // and higher than 4 pixels, or the inside samples would cross over, and needs 3 free pixels
    // around it within the output.
    const float mx = (b.x0 + b.x1) / 2, my = (b.y0 + b.y1) / 2;
    const struct {
        const char* where;
        float x, y;
        Rgb expect;
    } samples[] = {
        {"middle", mx, my, colour},
        {"inside left", b.x0 + 2, my, colour},
        {"inside right", b.x1 - 2, my, colour},
        {"inside bottom", mx, b.y0 + 2, colour},
        {"inside top", mx, b.y1 - 2, colour},
        {"outside left", b.x0 - 3, my, outside},
        {"outside right", b.x1 + 3, my, outside},
        {"outside bottom", mx, b.y0 - 3, outside},
        {"outside top", mx, b.y1 + 3, outside},
    };
    // EXPECT rather than ASSERT, so one run reports every sample that is off, which shows whether
    // a box is shifted, too small or too large.
    for (const auto& s : samples) {
        const Rgb got = w.atScreen(s.x, s.y);
        EXPECT_TRUE(near(got, s.expect)) << s.where << " at (" << s.x << "," << s.y << "): " << got << ", expected "
                                         << s.expect;
    }
}

// Screen size and output size are kept apart so that a row can have more pixels than points.
struct Output {
    const char* name;
    int width, height;             // output pixels
    int screenWidth, screenHeight; // the engine's screen (points)
};

class UiAtOutputSizes : public ::testing::TestWithParam<Output> {};

TEST_P(UiAtOutputSizes, ImageSitsInItsRectangle) {
    const Output& c = GetParam();
    RenderWorld w(c.width, c.height, c.screenWidth, c.screenHeight);
    w.camera();
    eng::SceneObject& canvas = makeCanvas(w);
    // Anchor and pivot are both the top left corner, so on the 1920 x 1080 reference this spans x
    // 100 to 500 and y 830 to 1030, counted from the bottom.
    eng::SceneObject& topLeft = element(w, canvas, {0, 1}, {0, 1}, {100, -50}, {400, 200});
    image(topLeft, "red");
    // The opposite corner, with offsets of the opposite sign: x 1560 to 1860 and y 40 to 160 on
    // the reference. Together the two show that each element follows its own corner when the
    // output's shape changes.
    eng::SceneObject& bottomRight = element(w, canvas, {1, 0}, {1, 0}, {-60, 40}, {300, 120});
    image(bottomRight, "blue");
    w.frame();
    expectCovers(w, outputBox(w, topLeft), kRed);
    expectCovers(w, outputBox(w, bottomRight), kBlue);
}

// Text of one size on the reference canvas covers the same share of the output height.
TEST_P(UiAtOutputSizes, TextStaysInsideItsRectangleAndScalesWithTheCanvas) {
    const Output& c = GetParam();
    RenderWorld w(c.width, c.height, c.screenWidth, c.screenHeight);
    w.camera();
    eng::SceneObject& label = element(w, makeCanvas(w), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {700, 140});
    auto& text = label.addComponent<eng::UiText>();
    text.setText("Score : 120");
    text.fontSize = 56;
    text.color = {1, 0, 0, 1};
    w.frame();

    const Box b = outputBox(w, label);
    int inside = 0, outside = 0, reddish = 0;
    // Both start at the far end, so the first pixel of text replaces them. With no text at all the
    // share below comes out negative and fails its lower limit too.
    float top = static_cast<float>(w.height()), bottom = 0;
    for (int y = 0; y < w.height(); ++y) {
        for (int x = 0; x < w.width(); ++x) {
            const Rgb p = w.at(x, y);
            // An exact comparison: even the faintest smoothed edge of a letter counts as text,
            // which is what makes the demand for no pixel outside a strict one.
            if (p == kBackground) continue;
            // at() counts rows from the top, the box from the bottom, so the row is flipped and
            // the pixel's centre taken: row 0 of 1080 lies at 1079.5.
            const float sy = static_cast<float>(w.height() - y) - 0.5f, sx = static_cast<float>(x) + 0.5f;
            const bool in = sx >= b.x0 && sx <= b.x1 && sy >= b.y0 && sy <= b.y1;
            (in ? inside : outside)++;
            // Smoothed edges are mixed with the background and may miss this margin, which is why
            // only more than half of the pixels inside have to be clearly red.
            if (in && p.r > p.g + 100) ++reddish;
            if (in) {
                top = std::min(top, static_cast<float>(y));
                bottom = std::max(bottom, static_cast<float>(y));
            }
        }
    }
    EXPECT_GT(inside, 300);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(reddish, inside / 2);
    // Capitals of a 56-unit font on a 1080-unit canvas: about 3.7% of the output height.
    const float share = (bottom - top + 1) / static_cast<float>(w.height());
    // The limits catch a missing scale as well as a wrong one. Capitals of about 40 units drawn
    // unscaled as 40 pixels would take 5.6% of 720 lines, and on the HiDpi output text scaled for
    // 540 points but not for the doubled pixels would take about 1.9%.
    EXPECT_GT(share, 0.030f);
    EXPECT_LT(share, 0.050f);
}

// HiDpi has the pixels of Hd1080 on a screen of half the points, and Ultrawide has a shape other
// than the reference canvas. The lambda turns each row's name into the test's name, so names must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, UiAtOutputSizes,
                         ::testing::Values(Output{"Hd720", 1280, 720, 1280, 720},
                                           Output{"Hd1080", 1920, 1080, 1920, 1080},
                                           Output{"HiDpi", 1920, 1080, 960, 540},
                                           Output{"Ultrawide", 2560, 1080, 2560, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ImagePose {
    const char* name;
    bool preserveAspect;
    float degrees;
    Vec2 pivot;
    // Written after the turn, lower corner first. With the pivot at the middle of the left edge
    // the rectangle spans x 0 to 400 and y -50 to 50; a quarter turn anticlockwise takes (x, y) to
    // (-y, x), giving x -50 to 50 and y 0 to 400.
    Box expect; // relative to the rectangle's pivot point, output pixels at 1920 x 1080
};

class UiImagePose : public ::testing::TestWithParam<ImagePose> {};

// A square picture in a 400 x 100 rectangle whose pivot sits at the screen's middle.
TEST_P(UiImagePose, AspectAndTurnShapeTheImage) {
    const ImagePose& c = GetParam();
    RenderWorld w(1920, 1080);
    // The output has the size of the reference canvas, so one unit is one pixel and the expected
    // boxes need no scaling.
    eng::SceneObject& o = element(w, makeCanvas(w), {0.5f, 0.5f}, c.pivot, {0, 0}, {400, 100});
    o.setLocalEulerAngles({0, 0, c.degrees});
    image(o, "red").preserveAspect = c.preserveAspect;
    w.frame();
    // This world has no camera, so what surrounds the image is expected to be black instead of the
    // usual background colour.
    expectCovers(w, {960 + c.expect.x0, 540 + c.expect.y0, 960 + c.expect.x1, 540 + c.expect.y1}, kRed, Rgb{0, 0, 0});
}

// AspectKept is the square picture fitted into 400 x 100: the height limits it to 100 x 100,
// centred, hence 50 each way from the middle.
INSTANTIATE_TEST_SUITE_P(
    Poses, UiImagePose,
    ::testing::Values(ImagePose{"Stretched", false, 0, {0.5f, 0.5f}, {-200, -50, 200, 50}},
                      ImagePose{"AspectKept", true, 0, {0.5f, 0.5f}, {-50, -50, 50, 50}},
                      ImagePose{"QuarterTurnSwapsExtent", false, 90, {0.5f, 0.5f}, {-50, -200, 50, 200}},
                      ImagePose{"QuarterTurnAboutLeftPivotPointsUp", false, 90, {0, 0.5f}, {-50, 0, 50, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

struct UiShown {
    const char* name;
    // Runs after the canvas and the element exist and before the only frame, so it decides what
    // that frame shows. The canvas is passed for the case that switches off the whole canvas.
    std::function<void(RenderWorld&, eng::SceneObject& canvas, eng::SceneObject& element)> setup;
    Rgb expect;
};

class UiVisibility : public ::testing::TestWithParam<UiShown> {};

// An element over a white world sprite that fills the view.
TEST_P(UiVisibility, WhatTheElementShowsOverTheWorld) {
    const UiShown& c = GetParam();
    RenderWorld w;
    w.camera();
    // White beneath makes the outcomes easy to tell apart: an element that draws nothing leaves
    // white, and a translucent one leaves a mix with white.
    w.sprite("white", {}, 20, 12);
    eng::SceneObject& canvas = makeCanvas(w);
    eng::SceneObject& o = element(w, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    c.setup(w, canvas, o);
    w.frame();
    // The tolerance of 3 allows for rounding in blends: red at half strength over white leaves 255
    // x 0.5 = 127.5 in green and blue, expected as 128. The second sample lies outside the
    // element, whose 300 units are 200 pixels and end at y 460, so the world must be untouched
    // there.
    EXPECT_TRUE(near(w.atScreen(640, 360), c.expect, 3)) << w.atScreen(640, 360);
    EXPECT_EQ(w.atScreen(640, 600), kWhite);
}

// One pixel is enough, as it is stretched over the element. The texture belongs to the world's own
// renderer, which is needed for it to be drawn there, and it cannot outlive that renderer.
SDL_Texture* greenTexture(RenderWorld& w) {
    SDL_Texture* t = SDL_CreateTexture(w.sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const Uint32 green = 0xFF00FF00;
    // The last argument is the length of a row in bytes, here that of the single 4-byte pixel.
    SDL_UpdateTexture(t, nullptr, &green, sizeof green);
    return t;
}

INSTANTIATE_TEST_SUITE_P(
    Elements, UiVisibility,
    ::testing::Values(UiShown{"ImageOverTheWorld", [](auto&, auto&, auto& o) { image(o, "red"); }, kRed},
                      UiShown{"TintedImage",
                              [](auto&, auto&, auto& o) {
                                  // The tint multiplies the picture's colour, so a white picture
                                  // takes on exactly the tint.
                                  image(o, "white").color = {0, 0, 1, 1};
                              },
                              kBlue},
                      UiShown{"ImageWithoutSpriteIsItsColour",
                              [](auto&, auto&, auto& o) {
                                  // The parameters are auto, so o has a dependent type and the
                                  // word template is required; without it the < would be read as a
                                  // comparison.
                                  o.template addComponent<eng::UiImage>().color = {1, 0, 0, 1};
                              },
                              kRed},
                      UiShown{"HalfTransparentImage", [](auto&, auto&, auto& o) { image(o, "red").color.a = 0.5f; },
                              Rgb{255, 128, 128}},
                      UiShown{"DisabledImage", [](auto&, auto&, auto& o) { image(o, "red").setEnabled(false); },
                              kWhite},
                      UiShown{"InactiveElement",
                              [](auto&, auto&, auto& o) {
                                  image(o, "red");
                                  o.setActive(false);
                              },
                              kWhite},
                      UiShown{"DisabledCanvas",
                              [](auto&, auto& canvas, auto& o) {
                                  image(o, "red");
                                  // Only the canvas component is disabled; the element and its
                                  // image stay active, so the white result comes from the canvas
                                  // alone.
                                  canvas.template getComponent<eng::Canvas>()->setEnabled(false);
                              },
                              kWhite},
                      UiShown{"RawImageOfANamedTexture",
                              [](auto& w, auto&, auto& o) {
                                  w.renderer->setRawTexture("video", greenTexture(w));
                                  o.template addComponent<eng::RawImage>().texture = "video";
                              },
                              Rgb{0, 255, 0}},
                      UiShown{"RawImageOfAnUnknownName",
                              [](auto& w, auto&, auto& o) {
                                  // A texture is registered under another name on purpose: falling
                                  // back to whatever texture is at hand would show green.
                                  w.renderer->setRawTexture("video", greenTexture(w));
                                  o.template addComponent<eng::RawImage>().texture = "other";
                              },
                              kWhite},
                      UiShown{"RawImageOfAForgottenName",
                              [](auto& w, auto&, auto& o) {
                                  w.renderer->setRawTexture("video", greenTexture(w));
                                  // Setting a null texture withdraws the name, so the image
                                  // created next finds nothing to draw.
                                  w.renderer->setRawTexture("video", nullptr);
                                  o.template addComponent<eng::RawImage>().texture = "video";
                              },
                              kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

// The box around every pixel that is not the background, in SDL rows and columns.
struct Ink {
    // The starting values are inside out, so the first pixel found sets all four sides. If none is
    // found right stays -1, which the tests use as the sign that nothing was drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// Only for worlds whose camera clears to the background colour and which hold nothing but text:
// any other pixel would widen the box.
Ink findInk(const RenderWorld& w) {
    Ink ink;
    for (int y = 0; y < w.height(); ++y)
        for (int x = 0; x < w.width(); ++x)
            if (w.at(x, y) != kBackground) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

TEST(UiText, SitsWhereItsAlignmentSays) {
    for (eng::Align a : {eng::Align::TopLeft, eng::Align::Top, eng::Align::Right, eng::Align::BottomLeft,
                         eng::Align::Center, eng::Align::BottomRight}) {
        SCOPED_TRACE(static_cast<int>(a));
        RenderWorld w;
        w.camera();
        // 1000 x 300 reference units: 666.7 x 200 pixels, from (306.7, 260) to (973.3, 460) from the top.
        eng::SceneObject& o = element(w, makeCanvas(w), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 300});
        auto& text = o.addComponent<eng::UiText>();
        text.setText("HH");
        text.fontSize = 60;
        text.alignment = a;
        w.frame();

        const Ink ink = findInk(w);
        // ASSERT leaves the whole test, not just this turn of the loop, since the positions below
        // mean nothing without text.
        ASSERT_GE(ink.right, 0) << "no text drawn";
        // Relies on Align being numbered row by row, three to a row: Right is 5, which gives
        // column 2 and row 1. Reordering the enum would break this.
        const int column = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
        const float left = 306.7f, right = 973.3f, top = 260, bottom = 460;
        // The + 1 counts the last pixel's full width: ink in columns 630 to 649 covers 630 to 650,
        // with its middle at 640.
        const float inkMidX = (ink.left + ink.right + 1) / 2.0f, inkMidY = (ink.top + ink.bottom + 1) / 2.0f;
        if (column == 0) {
            EXPECT_NEAR(ink.left, left, 8);
        }
        if (column == 1) {
            EXPECT_NEAR(inkMidX, (left + right) / 2, 8);
        }
        if (column == 2) {
            EXPECT_NEAR(ink.right + 1, right, 8);
        }
        if (row == 0) {
            // The vertical limits are wider than the horizontal ones because a line of text is
            // placed with the font's full height, which leaves some room above the capitals and,
            // as HH has no descenders, below them.
            EXPECT_NEAR(ink.top, top, 14);
        }
        if (row == 1) {
            EXPECT_NEAR(inkMidY, (top + bottom) / 2, 8);
        }
        if (row == 2) {
            EXPECT_NEAR(ink.bottom + 1, bottom, 14);
        }
    }
}

class UiTextCache : public ::testing::Test {
protected:
    // The canvas has to exist before addText() hangs a label under it. No frame is drawn here, so
    // every test starts with a render count of 0 and can still change the text before it is first
    // rendered.
    void SetUp() override {
        w.camera();
        canvas = &makeCanvas(w);
        text = &addText("Score : 0", 0);
    }
    // y moves a label up or down from the middle so that a second one does not cover the first.
    // Size and colour keep their defaults, which makes two labels of equal text alike in
    // everything the cache looks at.
    eng::UiText& addText(const std::string& value, float y) {
        auto& t = element(w, *canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {700, 100}).addComponent<eng::UiText>();
        t.setText(value);
        return t;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) w.frame();
    }
    // A running total since the world was made, not a count per frame.
    std::size_t renders() const { return w.renderer->textRenders(); }

    // GoogleTest builds a new fixture for each test, so the world, its text cache and the counter
    // start afresh. The two pointers below refer to objects held by this world's engine and own
    // nothing.
    RenderWorld w;
    eng::SceneObject* canvas = nullptr;
    eng::UiText* text = nullptr;
};

TEST_F(UiTextCache, UnchangedTextIsRenderedOnceOverManyFrames) {
    frames(60);
    EXPECT_EQ(renders(), 1u);
    // Assigning an equal string must not count as a change, as game code may well set its labels
    // every frame.
    text->setText("Score : 0"); // the same text: no change
    frames(10);
    EXPECT_EQ(renders(), 1u);
}

TEST_F(UiTextCache, ANewTextIsRenderedOnceMoreAndAnEarlierOneComesFromTheCache) {
    frames(5);
    text->setText("Score : 10");
    frames(30);
    EXPECT_EQ(renders(), 2u);
    // The first text has been off the screen for 30 frames by now and must still be held, so the
    // count stays at 2.
    text->setText("Score : 0");
    frames(5);
    EXPECT_EQ(renders(), 2u);
}

TEST_F(UiTextCache, SameTextSizeAndColourAreShared) {
    // Two components, but one rendered picture: the cache goes by what the text looks like and not
    // by which component shows it.
    addText("Score : 0", 200);
    frames(10);
    EXPECT_EQ(renders(), 1u);
}

TEST_F(UiTextCache, ColourRendersAgainButAFadeDoesNot) {
    frames(2);
    // Alpha is applied when the finished picture is drawn, so a fade costs no rendering. The
    // colour below is part of the rendered picture and adds one.
    text->color.a = 0.3f;
    frames(2);
    EXPECT_EQ(renders(), 1u);
    text->color = {1, 0, 0, 1};
    frames(2);
    EXPECT_EQ(renders(), 2u);
}

TEST_F(UiTextCache, EmptyTextDrawsNothing) {
    // Replaces the text from SetUp before any frame has run, which is why the count can be 0 here.
    text->setText("");
    frames(3);
    EXPECT_EQ(renders(), 0u);
    EXPECT_EQ(findInk(w).right, -1);
}

// A hidden panel's pictures are made ahead: showing it draws them at once, rasterising
// nothing in that frame; its disabled image likewise.
TEST(UiPrefetch, AHiddenPanelShowsWithItsPicturesReady) {
    RenderWorld w;
    eng::SceneObject& root = makeCanvas(w);
    eng::SceneObject& panel = element(w, root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    image(panel, "red");
    // Centred at a quarter of the width, x 320 on a 1280-pixel output and 133 pixels wide, it
    // stays clear of the panel, which begins at x 440. Each colour can therefore be sampled alone.
    eng::SceneObject& badge = element(w, root, {0.25f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
    auto& badgeImage = image(badge, "blue");
    // The two pictures are hidden in different ways, one by its disabled component and the other
    // by its inactive object; both have to be made ahead.
    badgeImage.setEnabled(false);
    panel.setActive(false);
    // Made on threads of their own: frames go on meanwhile, however slow the machine.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (w.renderer->svgRasterisations() < 2 && std::chrono::steady_clock::now() < until) {
        w.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::size_t before = w.renderer->svgRasterisations();
    EXPECT_EQ(before, 2u) << "both pictures made while hidden";

    panel.setActive(true);
    badgeImage.setEnabled(true);
    // A single frame, so nothing can arrive late: the unchanged count shows that no picture was
    // made in it, and the colours show that both were really drawn.
    w.frame();
    EXPECT_EQ(w.renderer->svgRasterisations(), before);
    EXPECT_EQ(w.atScreen(w.width() * 0.5f, w.height() * 0.5f), kRed);
    EXPECT_EQ(w.atScreen(w.width() * 0.25f, w.height() * 0.5f), kBlue);
}

// An opaque picture over the whole output hides everything beneath, which is then not drawn;
// however long it stays, what lies beneath comes back without being made again.
TEST(UiCover, AFullWindowOpaquePictureHidesTheWorldAndKeepsItsPictures) {
    RenderWorld w;
    w.camera();
    w.sprite("blue", {0, 0}, 2, 2);
    eng::SceneObject& root = makeCanvas(w);
    eng::SceneObject& cover = element(w, root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& r = *cover.getComponent<eng::UiRect>();
    // Moving the anchors apart while sizeDelta stays zero stretches the cover over the whole
    // canvas, whatever the output size.
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    image(cover, "red");
    cover.setActive(false);
    // Lets the sprite's picture be made and settle before the cover hides it.
    for (int i = 0; i < 40; ++i) w.frame();
    EXPECT_EQ(w.atWorld({0, 0, 0}), kBlue);

    cover.setActive(true);
    // Long enough that a picture dropped for lack of use would be gone by the end.
    for (int i = 0; i < 300; ++i) w.frame();
    EXPECT_EQ(w.atWorld({0, 0, 0}), kRed);
    // A corner far from the sprite, showing that the cover reaches over the whole output and not
    // only its middle.
    EXPECT_EQ(w.at(2, 2), kRed);
    // Taken after the cover has been drawn, so that its own picture is already counted and only
    // work caused by uncovering could raise the number.
    const std::size_t made = w.renderer->svgRasterisations();

    cover.setActive(false);
    // One frame only: if the sprite had to be made again, it would show in the count or be missing
    // from the middle.
    w.frame();
    EXPECT_EQ(w.atWorld({0, 0, 0}), kBlue);
    EXPECT_EQ(w.renderer->svgRasterisations(), made) << "the world's picture was kept under the cover";
}

// A shade over the whole output (an open panel's) is laid on the pixels directly, and comes out
// exactly as SDL's own blend of it would: checked against SDL blending the same colour over
// the same picture, pixel for pixel, for a few colours and strengths.
TEST(UiShade, AWholeOutputShadeIsTheBlendSdlWouldDraw) {
    // Includes both ends, a fully opaque shade and one so faint that its alpha is 3 of 255, where
    // differences in rounding show most easily.
    const eng::Color shades[] = {
        {0, 0, 0, 0.55f}, {1, 0, 0, 0.3f}, {0.2f, 0.4f, 0.6f, 0.8f}, {1, 1, 1, 1}, {0, 0, 0, 0.01f}};
    for (const eng::Color& shade : shades) {
        SCOPED_TRACE(testing::Message() << "shade " << shade.r << "," << shade.g << "," << shade.b << " at "
                                        << shade.a);
        RenderWorld w(96, 64);
        w.camera();
        w.sprite("halves", {0, 0}, 8, 6);
        w.sprite("stacked", {0, 0}, 3, 3, {0.5f, 0.5f}, 1);
        eng::SceneObject& canvas = makeCanvas(w);
        eng::SceneObject& cover = element(w, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto& r = *cover.getComponent<eng::UiRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        auto& img = cover.addComponent<eng::UiImage>();
        img.color = shade;
        // Hidden for the first frame, so that the pixels copied below are those without the shade.
        cover.setActive(false);
        w.frame();
        // What lies beneath, and SDL blending the shade over it on a renderer of its own.
        SDL_Surface* beneath = SDL_CreateRGBSurfaceWithFormat(0, w.width(), w.height(), 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(beneath, nullptr);
        for (int y = 0; y < w.height(); ++y)
            for (int x = 0; x < w.width(); ++x) {
                const Rgb c = w.at(x, y);
                // pitch is the length of a row in bytes and may include padding, so it is divided
                // by 4 to step in whole pixels.
                static_cast<Uint32*>(beneath->pixels)[y * beneath->pitch / 4 + x] =
                    0xFF000000u | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 |
                    static_cast<Uint32>(c.b);
            }
        // This renderer draws straight into the surface, so beneath turns from the picture without
        // the shade into the expected result.
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(beneath);
        SDL_Texture* white = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
        const Uint32 whitePixel = 0xFFFFFFFF;
        SDL_UpdateTexture(white, nullptr, &whitePixel, sizeof whitePixel);
        // Without blending the alpha would have no effect and the shade would simply overwrite the
        // picture.
        SDL_SetTextureBlendMode(white, SDL_BLENDMODE_BLEND);
        // Rounds to the nearest step: 0.2, 0.4, 0.6 and 0.8 become 51, 102, 153 and 204, and 0.01
        // becomes 3.
        const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
        SDL_SetTextureColorMod(white, byte(shade.r), byte(shade.g), byte(shade.b));
        SDL_SetTextureAlphaMod(white, byte(shade.a));
        const SDL_FRect all{0, 0, static_cast<float>(w.width()), static_cast<float>(w.height())};
        SDL_RenderCopyF(sdl, white, nullptr, &all);
        // SDL may queue drawing commands; the flush carries them out before the surface's pixels
        // are read directly.
        SDL_RenderFlush(sdl);

        const std::size_t before = w.renderer->directShades();
        cover.setActive(true);
        w.frame();
        // Equal pixels alone would not tell which way the shade was drawn, so the counter must
        // have risen by exactly one in this frame.
        EXPECT_EQ(w.renderer->directShades(), before + 1) << "the shade went through SDL";
        int wrong = 0;
        for (int y = 0; y < w.height(); ++y)
            for (int x = 0; x < w.width(); ++x) {
                Uint8 er, eg, eb;
                SDL_GetRGB(static_cast<Uint32*>(beneath->pixels)[y * beneath->pitch / 4 + x], beneath->format, &er, &eg,
                           &eb);
                // Every differing pixel is counted, but only the first three are described, which
                // keeps a broken blend from printing thousands of lines.
                if (w.at(x, y) != Rgb{er, eg, eb} && wrong++ < 3)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << w.at(x, y) << ", SDL gives " << Rgb{er, eg, eb};
            }
        EXPECT_EQ(wrong, 0);
        // The order matters: the texture belongs to the renderer, and the renderer draws into the
        // surface, so the surface goes last.
        SDL_DestroyTexture(white);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(beneath);
    }
}

// A picture of one colour all over (a panel's shade as an SVG) is held as a single pixel and
// drawn as a plain rectangle of its colour: over the whole output it is the same direct shade,
// pixel for pixel, as that colour given without a picture. A picture of two colours is not.
TEST(UiShade, APictureOfOneColourDrawsAsAShadeOfThatColour) {
    // Returns the whole world on the heap, so that the worlds being compared are alive together
    // and both pixels and counters can be read afterwards.
    const auto draw = [](const std::string& picture, eng::Color colour) {
        auto w = std::make_unique<RenderWorld>(96, 64);
        w->camera();
        w->sprite("halves", {0, 0}, 8, 6);
        eng::SceneObject& cover = element(*w, makeCanvas(*w), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto& r = *cover.getComponent<eng::UiRect>();
        r.anchorMin = {0, 0};
        r.anchorMax = {1, 1};
        auto& img = cover.addComponent<eng::UiImage>();
        // With no picture named the image has no sprite and is a plain rectangle of its colour.
        if (!picture.empty()) img.sprite = testSprite(picture, 1, 1);
        img.color = colour;
        // The first frames make the pictures (at the drawn size once it holds).
        for (int i = 0; i < 40; ++i) w->frame();
        return w;
    };
    // A red picture tinted white at 0.6 and a bare rectangle of red at 0.6 describe the same
    // shade, so the two worlds must match throughout.
    const auto picture = draw("red", {1, 1, 1, 0.6f});
    const auto plain = draw("", {1, 0, 0, 0.6f});
    EXPECT_GT(picture->renderer->directShades(), 0u) << "the picture went through SDL's copy";
    // Both worlds hold the same picture for the sprite beneath, so the difference is the cover's
    // alone: one pixel of 4 bytes, however large it is drawn.
    EXPECT_EQ(picture->renderer->pictureBytes(), plain->renderer->pictureBytes() + 4) << "held as one pixel";
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x) ASSERT_EQ(picture->at(x, y), plain->at(x, y)) << x << "," << y;

    const auto twoColours = draw("halves", {1, 1, 1, 0.6f});
    EXPECT_EQ(twoColours->renderer->directShades(), 0u);
    // Column 86 of 96 lies in the right half, where the cover's second colour shows; a picture
    // wrongly reduced to its first pixel would give the same red as before.
    EXPECT_NE(twoColours->at(86, 32), picture->at(86, 32)) << "its blue half shows blue";
}

// The keys' focus shows as a ring at the edge of the button's picture that neither its plain nor
// its hovered look has, and one of its two lines stands out on a light and on a dark background.
TEST(UiFocusRing, TheFocusedButtonsEdgeDiffersFromItsPlainAndHoveredLookOnAnyBackground) {
    enum class Shown { Plain, Hovered, Focused };
    // A rough brightness from 0 to 255 in whole numbers, weighted 3, 6 and 1 out of 10: pure red
    // gives 76, white 255.
    const auto luminance = [](Rgb c) { return (c.r * 3 + c.g * 6 + c.b) / 10; };
    for (const bool lightBackground : {true, false}) {
        SCOPED_TRACE(lightBackground ? "on white" : "on the dark background");
        // Each look gets a world of its own, so the three results can be compared at the same
        // points and differ only in the button's state.
        const auto draw = [&](Shown shown) {
            auto w = std::make_unique<RenderWorld>();
            w->camera();
            if (lightBackground) w->sprite("white", {}, 20, 12);
            eng::SceneObject& canvas = makeCanvas(*w);
            eng::SceneObject& o = element(*w, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 150});
            image(o, "red");
            auto& button = o.addComponent<eng::Button>();
            if (shown == Shown::Hovered) button.setLook(eng::Button::Look::Hovered);
            button.setShowsFocus(shown == Shown::Focused);
            w->frame();
            return w;
        };
        const auto plain = draw(Shown::Plain), hovered = draw(Shown::Hovered), focused = draw(Shown::Focused);
        const Rgb background = lightBackground ? kWhite : kBackground;
        // The picture is 200x100 output pixels about the middle (640, 360); the ring's lines
        // are 3 pixels wide: the light one on the edge, the dark one outside it.
        const struct {
            const char* where;
            float x, y, outX, outY; // a point on the edge and the way out
        } sides[] = {
            {"left", 540, 360, -1, 0}, {"right", 740, 360, 1, 0}, {"bottom", 640, 310, 0, -1}, {"top", 640, 410, 0, 1}};
        for (const auto& side : sides) {
            SCOPED_TRACE(side.where);
            // 1.5 and 4.5 pixels out are the middles of the two 3-pixel lines, as far as possible
            // from their blended edges. On the left side that is x 538.5 and 535.5.
            const Rgb inner = focused->atScreen(side.x + side.outX * 1.5f, side.y + side.outY * 1.5f);
            const Rgb outer = focused->atScreen(side.x + side.outX * 4.5f, side.y + side.outY * 4.5f);
            // Both lines must differ from both other looks, so that focus cannot be mistaken for
            // hovering.
            for (const auto* other : {plain.get(), hovered.get()}) {
                EXPECT_FALSE(near(inner, other->atScreen(side.x + side.outX * 1.5f, side.y + side.outY * 1.5f)))
                    << inner;
                EXPECT_FALSE(near(outer, other->atScreen(side.x + side.outX * 4.5f, side.y + side.outY * 4.5f)))
                    << outer;
            }
            // The larger difference counts, because no single line suits both backgrounds: against
            // white, at 255, one of them has to be darker than 135.
            EXPECT_GT(std::max(std::abs(luminance(inner) - luminance(background)),
                               std::abs(luminance(outer) - luminance(background))),
                      120)
                << inner << " " << outer << " against " << background;
            // The two lines end 6 pixels out, so 9 is clear of them by 3.
            EXPECT_EQ(focused->atScreen(side.x + side.outX * 9, side.y + side.outY * 9), background)
                << "the ring stays close to the button";
        }
        EXPECT_EQ(focused->atScreen(640, 360), kRed) << "the picture itself is unchanged";
    }
}

} // namespace
} // namespace rendertest
