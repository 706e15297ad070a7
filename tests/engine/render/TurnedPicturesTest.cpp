// SPDX-License-Identifier: MIT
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

// Drawn by SDL on one output and on frame after frame through the kept turns on another
// (seen, made, copied), over the same background each time: every pixel must match SDL's.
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

    const int made = eng::TurnedPictures::kFramesToRepay - 1; // the frame its copy is made on
    for (int round = 0; round <= made + 1; ++round) {
        kept.paintBackground();
        const bool fromKept = turned.draw(kept.picture, c.dst, c.degrees, c.center, c.flip);
        turned.endFrame();
        EXPECT_EQ(fromKept, round >= made) << "round " << round;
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

// Draws the turn once a frame for `frames` frames: whether the last drawing came from a copy.
bool drawnOnFrames(eng::TurnedPictures& turned, SDL_Texture* picture, int frames, double degrees,
                   const void* drawing = nullptr) {
    const SDL_FRect dst{40, 40, kPicW, kPicH};
    bool fromKept = false;
    for (int f = 0; f < frames; ++f) {
        fromKept = turned.draw(picture, dst, degrees, {18.5f, 11.5f}, SDL_FLIP_NONE, drawing);
        turned.endFrame();
    }
    return fromKept;
}

// Kept copies go when their picture is destroyed, and when they have not been drawn for a
// while (ten seconds at sixty frames).
TEST(TurnedPictures, KeptCopiesGoWithTheirPictureOrWhenLongUndrawn) {
    Output o;
    eng::TurnedPictures turned(o.renderer);
    const int repay = eng::TurnedPictures::kFramesToRepay;
    EXPECT_TRUE(drawnOnFrames(turned, o.picture, repay, 30));
    EXPECT_TRUE(drawnOnFrames(turned, o.picture, repay, 60));
    EXPECT_EQ(turned.kept(), 2u);
    EXPECT_GT(turned.bytes(), 0u);

    turned.forget(o.picture);
    EXPECT_EQ(turned.kept(), 0u);
    EXPECT_EQ(turned.bytes(), 0u);
    EXPECT_FALSE(drawnOnFrames(turned, o.picture, 1, 30)) << "seen anew after its picture went";

    EXPECT_TRUE(drawnOnFrames(turned, o.picture, repay - 1, 30));
    for (int frame = 0; frame < 540; ++frame) turned.endFrame();
    EXPECT_EQ(turned.kept(), 1u) << "nine seconds undrawn";
    for (int frame = 0; frame < 180; ++frame) turned.endFrame();
    EXPECT_EQ(turned.kept(), 0u) << "twelve seconds undrawn";
    EXPECT_EQ(turned.bytes(), 0u);
}

// A turn is kept on the frame it has been drawn on enough frames to repay its copy, not
// before, however often it is drawn in one frame; a drawing whose turn changes every frame
// gets no copy even of the turns it keeps coming back to, nor does one holding each turn for
// fewer frames than that (an arrow in flight), while the same turns held are kept.
TEST(TurnedPictures, ATurnIsKeptOnceItRepaysAndNeverForADrawingTurningEveryFrame) {
    const int repay = eng::TurnedPictures::kFramesToRepay;
    struct Row {
        std::string name;
        std::vector<double> turns; // one a frame
        std::size_t kept;
    };
    const std::vector<double> held(static_cast<std::size_t>(repay), 30);
    std::vector<double> swinging, flying, resting;
    for (int f = 0; f < 40; ++f) swinging.push_back(f % 2 ? 20 : 40);
    for (int f = 0; f < 40; ++f) flying.push_back(10 + f / (repay - 1));
    for (int f = 0; f < 40; ++f) resting.push_back(10 + f / repay);
    const Row rows[] = {
        {"held one frame short", std::vector<double>(held.begin(), held.end() - 1), 0},
        {"held just long enough", held, 1},
        {"two turns taken in turn every frame", swinging, 0},
        {"each turn held a frame short, as in flight", flying, 0},
        {"each turn held long enough, coming to rest", resting, 40 / static_cast<std::size_t>(repay)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Output o;
        eng::TurnedPictures turned(o.renderer);
        const int drawing = 0;
        for (const double d : row.turns) {
            const SDL_FRect dst{40, 40, kPicW, kPicH};
            for (int again = 0; again < 3; ++again)
                turned.draw(o.picture, dst, d, {18.5f, 11.5f}, SDL_FLIP_NONE, &drawing);
            turned.endFrame();
        }
        EXPECT_EQ(turned.kept(), row.kept);
    }
}

// Copies are made one a frame: two turns that come to repay on the same frame are kept on
// that frame and the next.
TEST(TurnedPictures, OneCopyIsMadeAFrame) {
    Output o;
    eng::TurnedPictures turned(o.renderer);
    const SDL_FRect dst{40, 40, kPicW, kPicH};
    const int first = 0, second = 0;
    std::vector<std::size_t> kept;
    for (int f = 0; f < eng::TurnedPictures::kFramesToRepay + 1; ++f) {
        turned.draw(o.picture, dst, 20, {18.5f, 11.5f}, SDL_FLIP_NONE, &first);
        turned.draw(o.picture, dst, 50, {18.5f, 11.5f}, SDL_FLIP_NONE, &second);
        turned.endFrame();
        kept.push_back(turned.kept());
    }
    const auto made = static_cast<std::size_t>(eng::TurnedPictures::kFramesToRepay - 1);
    EXPECT_EQ(kept[made - 1], 0u);
    EXPECT_EQ(kept[made], 1u);
    EXPECT_EQ(kept[made + 1], 2u);
}

// The copies' room grows with the output: a small output stops keeping turns once their
// pixels reach the limit for its size, where a large one keeps them all.
TEST(TurnedPictures, TheRoomForCopiesScalesWithTheOutput) {
    Output o;
    const auto keptAt = [&](int w, int h) {
        eng::TurnedPictures turned(o.renderer);
        turned.setOutputSize(w, h);
        for (int d = 0; d < 40; ++d) drawnOnFrames(turned, o.picture, eng::TurnedPictures::kFramesToRepay, 5 + d);
        const std::size_t limit = eng::TurnedPictures::kOutputsOfCopies * static_cast<std::size_t>(w * h * 4);
        EXPECT_LT(turned.bytes() - turned.bytes() / turned.kept(), limit) << "made past its room";
        return turned.kept();
    };
    EXPECT_LT(keptAt(40, 30), 40u);
    EXPECT_EQ(keptAt(1280, 720), 40u);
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
