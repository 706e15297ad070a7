// SPDX-License-Identifier: MIT
// Pictures kept across starts: the next start at the same size draws them without rasterising,
// and a picture whose SVG changed, a damaged or cut-short file, or a folder that cannot be
// written never gives a wrong picture; the folder stays under its cap, oldest out first.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/PictureCache.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TempDir.h"

namespace rendertest {
namespace {

namespace fs = std::filesystem;

// In the tests that use the cache directly, this text only serves as a key and is never drawn.
// Adding spaces to it gives further keys.
const std::string kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4" fill="#00ff00"/></svg>)";

// The low byte holds the shade and the next one the pixel's index modulo 256, so shifted or
// swapped rows show up in a comparison. Filling by one running index relies on rows without
// padding, which 32-bit pixels give. The caller frees the surface.
SDL_Surface* picture(int w, int h, Uint8 shade) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < w * h; ++i) static_cast<Uint32*>(s->pixels)[i] = 0xFF000000u | shade | (i & 0xFF) << 8;
    return s;
}

// Size and format are compared first, so that the byte comparison, which takes its length from a
// alone, does not run past the end of b.
bool samePixels(const SDL_Surface& a, const SDL_Surface& b) {
    return a.w == b.w && a.h == b.h && a.format->format == b.format->format &&
           std::equal(static_cast<const Uint8*>(a.pixels), static_cast<const Uint8*>(a.pixels) + a.h * a.pitch,
                      static_cast<const Uint8*>(b.pixels));
}

// With the error code, a folder that does not exist gives an empty list instead of throwing. The
// order of the files is unspecified.
std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

TEST(PictureCache, APictureKeptIsFoundOnlyForItsOwnSvgAndSize) {
    testing_support::TempDir dir;
    SDL_Surface* made = picture(30, 20, 7);
    {
        eng::PictureCache cache(dir.path() / "pictures");
        EXPECT_EQ(cache.load(kSvg, 30, 20), nullptr) << "nothing kept yet";
        // The caller still owns the surface after keep(): it is compared and freed further down.
        cache.keep(kSvg, *made);
        EXPECT_EQ(cache.load(kSvg, 30, 20), nullptr) << "kept, but not written until asked";
    } // the rest is written as the cache goes
    // A second cache on the same folder stands for the next start, so whatever it finds must have
    // come from disk.
    eng::PictureCache cache(dir.path() / "pictures");
    SDL_Surface* found = cache.load(kSvg, 30, 20);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(samePixels(*found, *made));
    SDL_FreeSurface(found);
    EXPECT_EQ(cache.load(kSvg + " ", 30, 20), nullptr) << "another SVG";
    EXPECT_EQ(cache.load(kSvg, 30, 21), nullptr) << "another size";
    // Asking for another SVG or size neither adds a file nor removes the one that is there.
    EXPECT_EQ(filesIn(dir.path() / "pictures").size(), 1u);
    SDL_FreeSurface(made);
}

TEST(PictureCache, ADamagedOrCutShortFileIsNeverUsedAndGoes) {
    const struct {
        const char* name;
        void (*spoil)(const fs::path&);
    } cases[] = {{"a pixel changed",
                  [](const fs::path& f) {
                      std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
                      // This overwrites one byte and leaves the file's length as it was, so only a
                      // check of the contents can notice it.
                      io.seekp(-5, std::ios::end);
                      io.put('\x55');
                  }},
                 {"cut short", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); }},
                 {"longer", [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << 'x'; }},
                 {"no header", [](const fs::path& f) { fs::resize_file(f, 10); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        eng::PictureCache cache(dir.path());
        SDL_Surface* made = picture(16, 16, 200);
        cache.keep(kSvg, *made);
        // The picture must be on disk before it can be spoiled, so the queue is emptied here
        // instead of in the cache's destructor.
        while (cache.writeOne()) {
        }
        const fs::path file = cache.fileFor(kSvg, 16, 16);
        ASSERT_TRUE(fs::exists(file));
        c.spoil(file);
        EXPECT_EQ(cache.load(kSvg, 16, 16), nullptr);
        EXPECT_FALSE(fs::exists(file)) << "it is made again next time";
        SDL_FreeSurface(made);
    }
}

TEST(PictureCache, AFolderThatCannotBeWrittenKeepsNothingAndNothingBreaks) {
    testing_support::TempDir dir;
    // A plain file stands where a parent folder is needed, so creating the folder fails whatever
    // rights the user has.
    std::ofstream(dir.path() / "plain-file") << "x";
    eng::PictureCache cache(dir.path() / "plain-file" / "pictures");
    SDL_Surface* made = picture(8, 8, 1);
    cache.keep(kSvg, *made);
    // True means that a picture was taken off the queue, not that it reached the disk. A failed
    // write is not queued again, so a loop on writeOne() still ends.
    EXPECT_TRUE(cache.writeOne());
    EXPECT_FALSE(cache.writeOne());
    EXPECT_EQ(cache.load(kSvg, 8, 8), nullptr);
    SDL_FreeSurface(made);
}

TEST(PictureCache, TheFolderStaysUnderItsCapOldestOut) {
    testing_support::TempDir dir;
    // Each file is a 32x32 picture and its header: a cap of three files and a half.
    const std::uintmax_t file = 32 * 32 * 4 + 32;
    // One file is 4128 bytes and the cap 14448, so three files (12384) fit and a fourth (16512)
    // does not.
    eng::PictureCache cache(dir.path(), file * 7 / 2);
    SDL_Surface* made = picture(32, 32, 9);
    for (int i = 0; i < 5; ++i) {
        cache.keep(kSvg + std::string(static_cast<std::size_t>(i), ' '), *made);
        // The file has to exist before its time is set, as last_write_time throws otherwise.
        // Picture 0 is dated 10 hours back and picture 4 only 6, so writing picture 3 pushes out 0
        // and writing picture 4 pushes out 1.
        ASSERT_TRUE(cache.writeOne());
        // Distinct write times, so that "oldest" means something.
        fs::last_write_time(cache.fileFor(kSvg + std::string(static_cast<std::size_t>(i), ' '), 32, 32),
                            fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    EXPECT_EQ(filesIn(dir.path()).size(), 3u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fs::exists(cache.fileFor(kSvg + std::string(static_cast<std::size_t>(i), ' '), 32, 32)), i >= 2) << i;
    SDL_FreeSurface(made);
}

// Through the renderer: the second start at the same size takes every picture from the cache
// and draws the same pixels as the first, which rasterised them.
TEST(PictureCache, TheNextStartAtTheSameSizeDrawsThePicturesWithoutRasterising) {
    testing_support::TempDir dir;
    const auto scene = [](RenderWorld& w) {
        w.camera();
        w.sprite("halves", {0, 0}, 6, 4);
        w.sprite("stacked", {2, 1}, 2, 2, {0.5f, 0.5f}, 1);
    };
    std::vector<Rgb> first;
    {
        // The cache is declared before the world, so it outlives the renderer that points to it.
        // When the block ends the world goes first, then the cache writes what is left.
        eng::PictureCache cache(dir.path());
        RenderWorld w(200, 120);
        w.renderer->usePictureCache(&cache);
        scene(w);
        w.frame();
        EXPECT_EQ(w.renderer->picturesFromCache(), 0u);
        // Every seventh pixel each way is enough: 200 by 120 gives 29 columns and 18 rows, 522
        // samples. The second start must walk the same grid in the same order for the lists to
        // compare.
        for (int y = 0; y < w.height(); y += 7)
            for (int x = 0; x < w.width(); x += 7) first.push_back(w.at(x, y));
    }
    eng::PictureCache cache(dir.path());
    RenderWorld w(200, 120);
    w.renderer->usePictureCache(&cache);
    scene(w);
    w.frame();
    // The scene uses two different pictures, and both must come from the cache.
    EXPECT_EQ(w.renderer->picturesFromCache(), 2u);
    std::vector<Rgb> second;
    for (int y = 0; y < w.height(); y += 7)
        for (int x = 0; x < w.width(); x += 7) second.push_back(w.at(x, y));
    EXPECT_EQ(second, first);
}

} // namespace
} // namespace rendertest
