// Kept turns on SDL's software renderer: a turned picture copied from a kept copy must leave
// every pixel as SDL's own turned drawing does, wherever it lands (the edges included), with
// any tint and flip; and a kept copy must go with its picture.
#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "engine/render/TurnedPictures.h"

namespace {

constexpr int kW = 160, kH = 120;
constexpr int kPicW = 37, kPicH = 23;

// A picture with colour and alpha changing across it, some of it clear.
std::vector<Uint32> picturePixels() {
    std::vector<Uint32> px(kPicW * kPicH);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            const Uint32 a = (x < 3 && y < 3) ? 0 : static_cast<Uint32>(80 + (x * 175) / (kPicW - 1));
            const Uint32 r = static_cast<Uint32>(x * 7), g = static_cast<Uint32>(255 - y * 11),
                         b = static_cast<Uint32>((x * y) % 256);
            px[static_cast<std::size_t>(y * kPicW + x)] = a << 24 | r << 16 | g << 8 | b;
        }
    return px;
}

// An output surface with a software renderer and the test picture on it.
struct Output {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* picture = nullptr;
    Output() {
        const auto px = picturePixels();
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kPicW, kPicH);
        SDL_UpdateTexture(picture, nullptr, px.data(), kPicW * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    }
    ~Output() {
        SDL_DestroyTexture(picture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // A background that shows any difference in blending: a gradient in every channel.
    void paintBackground() {
        SDL_RenderFlush(renderer);
        auto* px = static_cast<Uint32*>(surface->pixels);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[y * (surface->pitch / 4) + x] = 0xff000000u | static_cast<Uint32>(x) << 16 |
                                                   static_cast<Uint32>(y * 2) << 8 | static_cast<Uint32>((x + y) % 256);
    }
    std::vector<Uint32> pixels() {
        SDL_RenderFlush(renderer);
        const auto* px = static_cast<const Uint32*>(surface->pixels);
        return {px, px + kW * kH};
    }
};

struct Case {
    std::string name;
    SDL_FRect dst;
    double degrees;
    SDL_FPoint center;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color tint{255, 255, 255, 255};
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class TurnedCopy : public testing::TestWithParam<Case> {};

// Drawn by SDL on one output and three times through the kept turns on another (seen, made,
// copied), over the same background each time: every pixel must match SDL's.
TEST_P(TurnedCopy, LeavesEveryPixelAsSdlsOwnTurnDoes) {
    const Case& c = GetParam();
    Output sdl, kept;
    ASSERT_TRUE(sdl.renderer && kept.renderer) << SDL_GetError();
    eng::TurnedPictures turned(kept.renderer);
    ASSERT_TRUE(turned.active());
    for (Output* o : {&sdl, &kept}) {
        SDL_SetTextureColorMod(o->picture, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(o->picture, c.tint.a);
    }
    sdl.paintBackground();
    SDL_RenderCopyExF(sdl.renderer, sdl.picture, nullptr, &c.dst, c.degrees, &c.center, c.flip);
    const auto expected = sdl.pixels();

    for (int round = 0; round < 3; ++round) {
        kept.paintBackground();
        const bool fromKept = turned.draw(kept.picture, c.dst, c.degrees, c.center, c.flip);
        EXPECT_EQ(fromKept, round > 0) << "round " << round;
        if (!fromKept) SDL_RenderCopyExF(kept.renderer, kept.picture, nullptr, &c.dst, c.degrees, &c.center, c.flip);
        const auto got = kept.pixels();
        int differing = 0, first = -1;
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i]) {
                ++differing;
                if (first < 0) first = static_cast<int>(i);
            }
        EXPECT_EQ(differing, 0) << "round " << round << ", first at x " << first % kW << " y " << first / kW;
    }
    EXPECT_EQ(turned.made(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, TurnedCopy,
    testing::Values(Case{"a small turn in the middle", {40.3f, 30.7f, kPicW, kPicH}, 17.5, {18.5f, 11.5f}},
                    Case{"a quarter turn about the bottom", {60, 50, kPicW, kPicH}, 90, {18.5f, kPicH}},
                    Case{"three quarters, as an arrow faces", {60.6f, 50.2f, kPicW, kPicH}, 270, {18.5f, 0}},
                    Case{"a half turn flipped", {50, 40, kPicW, kPicH}, 180, {10, 5}, SDL_FLIP_HORIZONTAL},
                    Case{"tinted and faded",
                         {30.5f, 40.25f, kPicW, kPicH},
                         -33,
                         {18.5f, 11.5f},
                         SDL_FLIP_VERTICAL,
                         {200, 100, 50, 128}},
                    Case{"hung from the top edge", {90.8f, 0, kPicW, kPicH}, 12, {18.5f, 0}},
                    Case{"reaching past the top", {90.8f, -5.6f, kPicW, kPicH}, -12, {18.5f, 0}},
                    Case{"reaching past the left", {-10.25f, 60.5f, kPicW, kPicH}, 25, {18.5f, 11.5f}},
                    Case{"past the right and the bottom", {140.5f, 105.5f, kPicW, kPicH}, 40, {18.5f, 11.5f}},
                    Case{"about its corner at the corner", {3.5f, 2.25f, kPicW, kPicH}, 45, {0, 0}}));

// A quarter turn stays exact; other turns move the picture's furthest corner by at most half
// a pixel, and a stepped turn is its own step.
TEST(TurnedPictures, StepsAreQuarterTurnExactAndMoveNoCornerByMoreThanHalfAPixel) {
    const float w = 60, h = 130;
    const SDL_FPoint center{30, 0};
    const double reach = std::hypot(30.0, 130.0);
    for (double quarter : {0.0, 90.0, 180.0, 270.0, -90.0})
        EXPECT_EQ(eng::TurnedPictures::stepped(quarter, w, h, center), quarter);
    for (double d = -30; d <= 30; d += 0.137) {
        const double s = eng::TurnedPictures::stepped(d, w, h, center);
        EXPECT_LE(std::abs(s - d) * std::numbers::pi / 180 * reach, 0.5 + 1e-9) << d;
        EXPECT_EQ(eng::TurnedPictures::stepped(s, w, h, center), s) << d;
    }
}

// Kept copies go when their picture is destroyed, and when they have not been drawn for a
// while (ten seconds at sixty frames); a turn first seen is drawn by SDL, not kept.
TEST(TurnedPictures, KeptCopiesGoWithTheirPictureOrWhenLongUndrawn) {
    Output o;
    eng::TurnedPictures turned(o.renderer);
    const SDL_FRect dst{40, 40, kPicW, kPicH};
    const SDL_FPoint center{18.5f, 11.5f};
    EXPECT_FALSE(turned.draw(o.picture, dst, 30, center, SDL_FLIP_NONE));
    EXPECT_EQ(turned.kept(), 0u) << "seen once";
    EXPECT_TRUE(turned.draw(o.picture, dst, 30, center, SDL_FLIP_NONE));
    EXPECT_TRUE(turned.draw(o.picture, dst, 60, center, SDL_FLIP_NONE) ||
                turned.draw(o.picture, dst, 60, center, SDL_FLIP_NONE));
    EXPECT_EQ(turned.kept(), 2u);
    EXPECT_GT(turned.bytes(), 0u);

    turned.forget(o.picture);
    EXPECT_EQ(turned.kept(), 0u);
    EXPECT_EQ(turned.bytes(), 0u);
    EXPECT_FALSE(turned.draw(o.picture, dst, 30, center, SDL_FLIP_NONE)) << "seen anew after its picture went";

    EXPECT_TRUE(turned.draw(o.picture, dst, 30, center, SDL_FLIP_NONE));
    for (int frame = 0; frame < 540; ++frame) turned.endFrame();
    EXPECT_EQ(turned.kept(), 1u) << "nine seconds undrawn";
    for (int frame = 0; frame < 180; ++frame) turned.endFrame();
    EXPECT_EQ(turned.kept(), 0u) << "twelve seconds undrawn";
    EXPECT_EQ(turned.bytes(), 0u);
}

// Onto a target texture a kept copy would not land where SDL draws: SDL draws it.
TEST(TurnedPictures, OntoATargetTextureSdlDrawsTheTurn) {
    Output o;
    eng::TurnedPictures turned(o.renderer);
    SDL_Texture* target = SDL_CreateTexture(o.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 64, 64);
    ASSERT_TRUE(target);
    ASSERT_EQ(SDL_SetRenderTarget(o.renderer, target), 0);
    const SDL_FRect dst{10, 10, kPicW, kPicH};
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(turned.draw(o.picture, dst, 30, {18.5f, 11.5f}, SDL_FLIP_NONE));
    SDL_SetRenderTarget(o.renderer, nullptr);
    SDL_DestroyTexture(target);
    EXPECT_EQ(turned.made(), 0u);
}

} // namespace
