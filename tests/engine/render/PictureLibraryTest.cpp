// SPDX-License-Identifier: MIT
#include "engine/render/PictureLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/PictureDecode.h"
#include "tests/support/HostileBundles.h"
#include "tests/support/Pictures.h"

namespace {

using eng::PictureData;
using eng::PictureKind;
using testing_support::pixelAt;
using testing_support::solidPng;
using testing_support::solidSvg;

// Colours are written as 0xAARRGGBB, matching the ARGB8888 surfaces that decodePicture returns.
constexpr std::uint32_t kGreen = 0xff00ff00, kRed = 0xffff0000;

TEST(PictureLibrary, ReplacingOrRemovingANameLeavesReadersThePictureTheyHave) {
    eng::PictureLibrary library;
    EXPECT_EQ(library.find("icon"), nullptr);
    library.add("icon", PictureKind::Svg, "first");
    // This reference is held across the replacement and the removal below. The picture must stay
    // alive and unchanged for as long as a reader holds it, whatever the library does with the
    // name.
    const eng::PictureDataRef held = library.find("icon");
    ASSERT_NE(held, nullptr);

    library.add("icon", PictureKind::Png, "second");
    EXPECT_EQ(library.find("icon")->bytes, "second");
    EXPECT_EQ(library.find("icon")->kind, PictureKind::Png);
    EXPECT_TRUE(library.remove("icon"));
    // Removing a name that is no longer there is reported as false and is not an error.
    EXPECT_FALSE(library.remove("icon"));
    EXPECT_FALSE(library.contains("icon"));
    EXPECT_EQ(library.size(), 0u);

    EXPECT_EQ(held->bytes, "first");
    EXPECT_EQ(held->kind, PictureKind::Svg);
}

TEST(PictureLibrary, WorkersReadWhileTheMainThreadAdds) {
    eng::PictureLibrary library;
    constexpr int kNames = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0}, seen{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            // Passes while the main thread adds, and one more after it is done (which sees all).
            for (bool last = false; !last;) {
                // The flag is read before the pass, not after it. A pass that starts with done
                // already set sees every name, whereas a flag read afterwards could end the loop
                // on a pass that ran while names were still being added.
                last = done;
                // Steps of 37 give 55 names per pass, from p0 to p1998, with even and odd numbers
                // in turn, so both replaced and untouched entries are read.
                for (int i = 0; i < kNames; i += 37) {
                    const std::string name = "p" + std::to_string(i);
                    // A null result is normal while names are still being added, so it is not
                    // counted as a mismatch.
                    if (const auto picture = library.find(name)) {
                        ++seen;
                        if (picture->bytes != name) ++mismatches;
                    }
                }
            }
        });
    // The bytes equal the name in both rounds and only the kind changes, so a reader can check an
    // entry without knowing which round it came from.
    for (int i = 0; i < kNames; ++i) library.add("p" + std::to_string(i), PictureKind::Svg, "p" + std::to_string(i));
    // Replacing too: a reader must never see a half-replaced entry.
    for (int i = 0; i < kNames; i += 2) library.add("p" + std::to_string(i), PictureKind::Png, "p" + std::to_string(i));
    done = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(mismatches, 0);
    // This guards against a test that passes because nobody read anything. The final passes alone
    // give 4 times 55, or 220 finds.
    EXPECT_GT(seen, 0);
    // Replacing half of the names must not add entries.
    EXPECT_EQ(library.size(), static_cast<std::size_t>(kNames));
}

// An SVG whose root says this width and height, filled with one rectangle.
std::string svgSized(const std::string& width, const std::string& height) {
    // Both values go into the markup as they are, so a test can pass text that is no number, such
    // as "nan".
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\"><rect width=\"8\" height=\"8\" fill=\"red\"/></svg>";
}

// One picture that must be accepted, with the shape expected from checkPicture.
struct Shaped {
    const char* name;
    PictureKind kind;
    std::string bytes;
    eng::PictureShape shape;
};

class PictureShapes : public ::testing::TestWithParam<Shaped> {};

// A PNG reports its own size. An SVG is scaled, up or down, until its longer side is 256, and the
// other side follows with fractions rounded up: 100 by 300 gives 85.33, so 86 by 256. A very thin
// picture therefore still gets a side of 1.
TEST_P(PictureShapes, ComeFromThePicture) {
    std::string why;
    const auto shape = eng::checkPicture(GetParam().kind, GetParam().bytes, &why);
    ASSERT_TRUE(shape) << why;
    EXPECT_EQ(shape->width, GetParam().shape.width);
    EXPECT_EQ(shape->height, GetParam().shape.height);
}

// Several of these sit exactly on a limit and have a partner just past it among the broken
// pictures: sides of 1/1024 (0.0009765625) and 1024 * 1024 (1048576), 4089 gradient stops against
// 4090, and 512 KiB against one byte more. When a limit moves, change both lists. The
// comment-padded SVG carries 4 MiB of padding, far over the byte limit, and must still pass.
INSTANTIATE_TEST_SUITE_P(
    Check, PictureShapes,
    ::testing::Values(Shaped{"PngOwnSize", PictureKind::Png, solidPng(30, 60, kGreen), {30, 60}},
                      Shaped{"SvgWide", PictureKind::Svg, solidSvg(200, 100), {256, 128}},
                      Shaped{"SvgTall", PictureKind::Svg, solidSvg(100, 300), {86, 256}},
                      Shaped{"SvgTinyScaledUp", PictureKind::Svg, solidSvg(4, 4), {256, 256}},
                      // A size the root lacks comes from its view box.
                      Shaped{"SvgSizedByItsViewBox",
                             PictureKind::Svg,
                             "<svg width='100%' viewBox='0,0,50,100'><rect width='50' height='100'/></svg>",
                             {128, 256}},
                      // The smallest and the largest sides the rasteriser is handed.
                      Shaped{"SvgOfTheSmallestSide", PictureKind::Svg, svgSized("0.0009765625", "8"), {1, 256}},
                      Shaped{"SvgOfTheLargestSide", PictureKind::Svg, svgSized("1048576", "8"), {256, 1}},
                      Shaped{"SvgOfTheMostElements", PictureKind::Svg, testing_support::manyStopsSvg(4089), {256, 256}},
                      Shaped{"SvgOfTheMostBytes", PictureKind::Svg, testing_support::heavySvg(512 << 10), {256, 256}},
                      // Comments do not count: they cost the parser next to nothing.
                      Shaped{"SvgPaddedByAComment", PictureKind::Svg, solidSvg(8, 8, "#ff0000", 4 << 20), {256, 256}},
                      // A comment before the root may name another root; it is passed over.
                      Shaped{"SvgWithARootInAComment",
                             PictureKind::Svg,
                             "<!-- <svg width=\"1e999\"> --><svg width=\"8\" height=\"16\"><rect/></svg>",
                             {128, 256}},
                      // A '>' inside a quoted value does not end the root's tag.
                      Shaped{"SvgWithAnAngleInAValue",
                             PictureKind::Svg,
                             "<svg data-note=\"a>b\" width=\"8\" height=\"16\"><rect width=\"8\" height=\"16\"/></svg>",
                             {128, 256}},
                      Shaped{"SvgInMillimetres",
                             PictureKind::Svg,
                             "<svg width=\"20mm\" height=\"10mm\"><rect width=\"20\" height=\"10\"/></svg>",
                             {256, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

// A PNG whose header claims another width (its checksum then no longer matches).
std::string pngClaimingWidth(std::uint32_t width) {
    std::string png = solidPng(4, 4, kGreen);
    // The width is the first field of the PNG header, after 8 bytes of signature, 4 of length and
    // 4 of chunk type, and is stored highest byte first. 4097 becomes 00 00 10 01.
    for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xff);
    return png;
}

struct Broken {
    const char* name;
    PictureKind kind;
    std::string bytes;
    // A part of the message is enough, so the wording around it may change without breaking the
    // test.
    const char* why;
};

class BrokenPictures : public ::testing::TestWithParam<Broken> {};

// checkPicture and decodePicture must refuse the same pictures for the same reason, so a caller
// that decodes without checking first gets the same answer.
TEST_P(BrokenPictures, DoNotDecode) {
    const Broken& c = GetParam();
    std::string why;
    EXPECT_FALSE(eng::checkPicture(c.kind, c.bytes, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    // Without this, the message left by checkPicture could satisfy the second search even if
    // decodePicture wrote none.
    why.clear();
    SDL_Surface* surface = eng::decodePicture(PictureData{c.kind, c.bytes}, 16, 16, &why);
    EXPECT_EQ(surface, nullptr);
    // Reached with a surface only when the expectation above has failed; it keeps that failure
    // from leaking as well.
    if (surface) SDL_FreeSurface(surface);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
}

// The expected reason matters as much as the refusal, since it shows which check stopped the
// picture. The truncated PNG keeps its whole header, which ends at byte 33, so it fails only in
// decoding. A negative width is refused even with a usable view box, while a width in percent
// falls back to the view box and fails only without one. The numbers 0.0009765 and 1048577 lie
// just outside the allowed sides.
INSTANTIATE_TEST_SUITE_P(
    Check, BrokenPictures,
    ::testing::Values(
        Broken{"Empty", PictureKind::Png, "", "not a PNG"},
        Broken{"SvgAsPng", PictureKind::Png, solidSvg(8, 8), "not a PNG"},
        Broken{"PngAsSvg", PictureKind::Svg, solidPng(8, 8, kGreen), "not an SVG"},
        Broken{"TruncatedPng", PictureKind::Png, solidPng(64, 64, kGreen).substr(0, 60), "does not decode"},
        // One past the largest side is refused on its header alone, before
        // the decoder sees it (which would complain of the checksum instead).
        Broken{"PngOneTooWide", PictureKind::Png, pngClaimingWidth(eng::kMaxPictureSide + 1), "at most 4096"},
        Broken{"PngHuge", PictureKind::Png, pngClaimingWidth(100000), "at most 4096"},
        Broken{"SvgWithoutSize", PictureKind::Svg, "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>",
               "does not say its size"},
        Broken{"SvgOfNoWidth", PictureKind::Svg, "<svg width=\"0\" height=\"8\"><rect/></svg>",
               "does not say its size"},
        Broken{"SvgOfNegativeWidth", PictureKind::Svg, "<svg width=\"-8\" height=\"8\" viewBox=\"0 0 8 8\"></svg>",
               "does not say its size"},
        Broken{"SvgOfPercentsAlone", PictureKind::Svg, "<svg width=\"100%\" height=\"100%\"></svg>",
               "does not say its size"},
        Broken{"SvgUnfinished", PictureKind::Svg, "<svg", "does not say its size"},
        // Sizes read from outside text: read in one bounded pass (a width of 40,000 digits once
        // overflowed the stack), and none that is not a finite side the rasteriser can scale to.
        Broken{"SvgOfAWidthOf40000Digits", PictureKind::Svg, svgSized("1" + std::string(40000, '0'), "8"),
               "does not say its size"},
        Broken{"SvgOfATinyWidth", PictureKind::Svg, svgSized("1e-307", "8"), "does not say its size"},
        Broken{"SvgOfAHugeWidth", PictureKind::Svg, svgSized("1e300", "8"), "does not say its size"},
        Broken{"SvgOfAnInfiniteWidth", PictureKind::Svg, svgSized("inf", "8"), "does not say its size"},
        Broken{"SvgOfNoNumberWidth", PictureKind::Svg, svgSized("nan", "nan"), "does not say its size"},
        Broken{"SvgJustUnderTheSmallestSide", PictureKind::Svg, svgSized("0.0009765", "8"), "does not say its size"},
        Broken{"SvgJustOverTheLargestSide", PictureKind::Svg, svgSized("1048577", "8"), "does not say its size"},
        // Elements ('<' counted) past the most an icon may have: the rasteriser's time grows
        // faster than their number.
        Broken{"SvgOfOneElementTooMany", PictureKind::Svg, testing_support::manyStopsSvg(4090),
               "more than 4096 elements"},
        Broken{"SvgOf100000GradientStops", PictureKind::Svg, testing_support::manyStopsSvg(),
               "more than 4096 elements"},
        Broken{"SvgOneByteOverTheLargest", PictureKind::Svg, testing_support::heavySvg((512 << 10) + 1),
               "over 512 KiB"},
        Broken{"SvgOfATinyViewBox", PictureKind::Svg, "<svg viewBox=\"0 0 1e-307 1e-307\"><rect/></svg>",
               "does not say its size"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureCheck, APngOfTheLargestSideDecodes) {
    // The largest side itself is allowed; PngOneTooWide covers the next value up. A height of 1
    // keeps the picture small.
    const std::string png = solidPng(eng::kMaxPictureSide, 1, kGreen);
    const auto shape = eng::checkPicture(PictureKind::Png, png);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->width, eng::kMaxPictureSide);
}

// A picture, the size to decode it to, and the single colour it must then show.
struct Drawn {
    const char* name;
    PictureKind kind;
    std::string bytes;
    int width, height;
    std::uint32_t colour;
};

class DecodedPictures : public ::testing::TestWithParam<Drawn> {};

// Exactly the size asked for, filled edge to edge (stretched, never letterboxed).
TEST_P(DecodedPictures, FillTheSizeAskedForInArgb) {
    const Drawn& c = GetParam();
    std::string why;
    SDL_Surface* surface = eng::decodePicture(PictureData{c.kind, c.bytes}, c.width, c.height, &why);
    ASSERT_NE(surface, nullptr) << why;
    // The colours below are compared as whole ARGB values, so the format has to be right for them
    // to mean anything.
    EXPECT_EQ(surface->format->format, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(surface->w, c.width);
    EXPECT_EQ(surface->h, c.height);
    // The two opposite corners would show a border if the picture were letterboxed or fell one
    // pixel short. For 15 by 30 the points are (0,0), (7,15) and (14,29). Only the first is
    // spelled as a std::pair, which is what the list's type is deduced from.
    for (const auto& [x, y] : {std::pair{0, 0}, {c.width / 2, c.height / 2}, {c.width - 1, c.height - 1}})
        EXPECT_EQ(pixelAt(*surface, x, y), c.colour) << "at " << x << "," << y;
    SDL_FreeSurface(surface);
}

// Each source has one flat colour, so scaling must not change it, not even at the edges.
// PngStretched and SvgStretched ask for another aspect than the source has: 30 by 60 drawn at 50
// by 20, and 200 by 100 at 40 by 40.
INSTANTIATE_TEST_SUITE_P(
    Decode, DecodedPictures,
    ::testing::Values(Drawn{"PngOwnSize", PictureKind::Png, solidPng(30, 60, kGreen), 30, 60, kGreen},
                      Drawn{"PngShrunk", PictureKind::Png, solidPng(30, 60, kGreen), 15, 30, kGreen},
                      Drawn{"PngGrown", PictureKind::Png, solidPng(30, 60, kGreen), 90, 180, kGreen},
                      Drawn{"PngStretched", PictureKind::Png, solidPng(30, 60, kGreen), 50, 20, kGreen},
                      Drawn{"SvgItsAspect", PictureKind::Svg, solidSvg(200, 100), 64, 32, kRed},
                      Drawn{"SvgStretched", PictureKind::Svg, solidSvg(200, 100), 40, 40, kRed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PictureDecode, RefusesSizesNoRendererDraws) {
    const PictureData svg{PictureKind::Svg, solidSvg(8, 8)};
    // The SVG itself is sound, so only the requested size can be the reason for a refusal. Each
    // side is tried on its own, at zero and at 8193, with the other at a harmless 8. This limit
    // applies to the size drawn and is separate from the 4096 allowed for a PNG's own sides.
    for (const auto& [w, h] : {std::pair{0, 8}, {8, 0}, {-1, 8}, {8193, 8}, {8, 8193}}) {
        // The reason is optional: here the call leaves it out.
        SDL_Surface* surface = eng::decodePicture(svg, w, h);
        EXPECT_EQ(surface, nullptr) << w << "x" << h;
        if (surface) SDL_FreeSurface(surface);
    }
}

} // namespace
