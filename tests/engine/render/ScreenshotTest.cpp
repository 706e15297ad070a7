// SPDX-License-Identifier: MIT
// Screenshots: the PNG holds what was drawn, and a path that cannot be written is reported.
#include <SDL_image.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine/render/Screenshot.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

// Checks screenshots by saving a drawn frame, loading the file back and comparing its size and two
// pixels with what was drawn. The loaded image may have another pixel layout, so each read
// converts a copy to ARGB8888 first and frees it afterwards; the caller keeps its surface.
Rgb pixelOf(SDL_Surface* s, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    const auto* row = static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    Uint8 r, g, b;
    SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], rgba->format, &r, &g, &b);
    SDL_FreeSurface(rgba);
    return {r, g, b};
}

TEST(Screenshot, ThePngHoldsWhatWasDrawn) {
    RenderWorld w(320, 180);
    w.camera();
    w.sprite("red", {-3, 0}, 2, 2);
    w.frame();
    const auto png = testAssets() / "shot.png";
    ASSERT_TRUE(eng::saveScreenshot(w.sdl, png));

    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    EXPECT_EQ(loaded->w, 320);
    EXPECT_EQ(loaded->h, 180);
    const eng::Vec2 red = w.worldToOutput({-3, 0});
    // At 18 pixels a unit, (-3, 0) maps to column 106, 90 up from the bottom, which is row 90 from
    // the top.
    EXPECT_EQ(pixelOf(loaded, static_cast<int>(red.x), 180 - static_cast<int>(red.y)), kRed);
    // The sprite spans columns 88 to 124, so column 300 is well clear of it.
    EXPECT_EQ(pixelOf(loaded, 300, 10), kBackground);
    SDL_FreeSurface(loaded);
}

TEST(Screenshot, AnUnwritablePathIsReportedNotThrown) {
    eng::LogCapture log;
    RenderWorld w(64, 64);
    w.frame();
    EXPECT_FALSE(eng::saveScreenshot(w.sdl, testAssets() / "no-such-folder" / "shot.png"));
    EXPECT_EQ(linesMentioning(log, "no-such-folder"), 1u);
    EXPECT_FALSE(eng::saveScreenshot(nullptr, testAssets() / "shot.png"));
}

} // namespace
} // namespace rendertest
