// SPDX-License-Identifier: MIT
#include "engine/store/AssetBundle.h"

#include <zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/PictureDecode.h"
#include "engine/render/PictureHeader.h"
#include "tests/support/HostileBundles.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"
#include "tests/support/Zip.h"

namespace {

using eng::AssetBundle;
using testing_support::pixelAt;
using testing_support::solidPng;
using testing_support::solidSvg;
using testing_support::ZipEntry;
using testing_support::zipOf;

// Written as a shift on size_t, so products such as 4 * kMiB + 1 are computed at that width before
// they are compared with sizes or cast to 32 bits.
constexpr std::size_t kMiB = std::size_t{1} << 20;
// Both are alpha, red, green, blue from the top byte down, the order expectGood compares pixels
// in: "#ff0000" in an SVG has to come back as 0xffff0000.
constexpr std::uint32_t kGreen = 0xff00ff00, kRed = 0xffff0000;

// ---- Archives written byte by byte, for what libzip would never write. ----

struct RawEntry {
    std::string name;
    std::string payload;      // as stored: already deflated when method is 8
    std::uint16_t method = 0; // 0 stored, 8 deflated
    std::uint16_t flags = 0;  // bit 0: encrypted
    // Checksum of the unpacked bytes. rawZip writes it as given and never compares it with the
    // payload, so a test can leave it 0 or flip a bit in it.
    std::uint32_t crc = 0;
    std::uint32_t size = 0; // the unpacked size declared
};

// Starts from 0, the initial value zlib defines for CRC-32, and gives the checksum a ZIP header
// holds. The length is cast to uInt, so data must stay under 4 GiB; the largest passed here is 4
// MiB.
std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

RawEntry stored(std::string name, std::string data) {
    // Both are taken before data is moved from. The braces below are evaluated left to right, so
    // computing them there would measure a string already emptied by the move.
    const std::uint32_t crc = crcOf(data), size = static_cast<std::uint32_t>(data.size());
    return {std::move(name), std::move(data), 0, 0, crc, size};
}

// Makes one pass over the entries, appending each local header, name and payload to out while the
// matching directory records collect in central. The directory then follows the last payload and
// the end record closes the archive. Nothing is validated: sizes, checksums, flags and methods are
// copied from the entry, which is how the tests get archives that lie about their contents.
std::string rawZip(const std::vector<RawEntry>& entries) {
    // Low byte first, as ZIP requires on every platform: 0x1234 becomes 34 12. Bits above the
    // sixteenth are dropped, so names and entry counts must stay below 65536.
    auto u16 = [](std::string& s, std::uint32_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>((v >> 8) & 0xff);
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xffff);
        u16(s, v >> 16);
    };
    std::string out, central;
    for (const RawEntry& e : entries) {
        // Taken before anything of this entry is appended, because the directory record must point
        // at the first byte of the local header, not at the payload.
        const auto offset = static_cast<std::uint32_t>(out.size());
        // The packed size always matches the payload really written, whatever the entry claims.
        // Only the unpacked size can lie, so the next entry is still found where it should be.
        const auto packed = static_cast<std::uint32_t>(e.payload.size());
        u32(out, 0x04034b50);
        // In order: version needed (2.0), flags, method, time and date. ZIP packs the date as year
        // since 1980, month and day, so 0x21 is 1 << 5 | 1, the first of January 1980; a plain 0
        // would have month and day zero.
        for (std::uint32_t v : {20u, std::uint32_t{e.flags}, std::uint32_t{e.method}, 0u, 0x21u}) u16(out, v);
        u32(out, e.crc);
        u32(out, packed);
        u32(out, e.size);
        u16(out, static_cast<std::uint32_t>(e.name.size()));
        u16(out, 0);
        out += e.name;
        out += e.payload;

        u32(central, 0x02014b50);
        // The same fields as in the local header, with one more version in front for the maker of
        // the archive. Both copies come from the same entry, so the two headers agree even when
        // what they say is false.
        for (std::uint32_t v : {20u, 20u, std::uint32_t{e.flags}, std::uint32_t{e.method}, 0u, 0x21u}) u16(central, v);
        u32(central, e.crc);
        u32(central, packed);
        u32(central, e.size);
        u16(central, static_cast<std::uint32_t>(e.name.size()));
        for (int i = 0; i < 4; ++i) u16(central, 0); // extra, comment, disk, internal attributes
        u32(central, 0);                             // external attributes
        u32(central, offset);
        central += e.name;
    }
    // Must be read before central is appended, since the end record gives the offset at which the
    // directory starts.
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    out += central;
    u32(out, 0x06054b50);
    // Two disk numbers, then the entry count for this disk and for the whole archive; with a
    // single disk the two counts are equal.
    for (std::uint32_t v :
         {0u, 0u, static_cast<std::uint32_t>(entries.size()), static_cast<std::uint32_t>(entries.size())})
        u16(out, v);
    u32(out, static_cast<std::uint32_t>(central.size()));
    u32(out, centralAt);
    u16(out, 0);
    return out;
}

// A raw deflate stream of `mebibytes` MiB of zero bytes, made without compressing them all:
// after a full flush the compressor starts afresh, so every further MiB packs to the same
// bytes and the first one's can be repeated. `tail` ends it (a final empty block, or junk).
std::string deflatedZeros(std::size_t mebibytes, const std::string& tail) {
    // Zeroing the stream leaves zalloc, zfree and opaque null, which tells zlib to use its default
    // allocators.
    z_stream z{};
    // The negative window size asks for a bare deflate stream without zlib's header and trailer,
    // which is what a ZIP entry of method 8 holds.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    // An output buffer as large as the input is ample, since a MiB of zeros packs to about 1 KiB.
    // One deflate call therefore takes all the input and completes the flush without a loop.
    std::string zeros(kMiB, '\0'), piece(kMiB, '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(piece.data());
    z.avail_out = static_cast<uInt>(piece.size());
    // A full flush also ends on a byte boundary and leaves the last block not marked final. With
    // Z_FINISH an inflater would stop after the first copy, and the repeated pieces would never be
    // read.
    deflate(&z, Z_FULL_FLUSH);
    // avail_out is what deflate left unused, so the difference is the packed length; the rest of
    // the buffer would otherwise land in the stream.
    piece.resize(piece.size() - z.avail_out);
    deflateEnd(&z);
    std::string stream;
    for (std::size_t i = 0; i < mebibytes; ++i) stream += piece;
    return stream + tail;
}

// An empty stored block with the final bit set: 01, then the length 0 and its complement ffff. The
// explicit count of 5 is needed because the literal contains zero bytes, at which the string would
// otherwise end.
const std::string kFinalBlock("\x01\x00\x00\xff\xff", 5);

// ---- The bundle under test. ----

struct Loaded {
    // Null when the archive as a whole was refused, and then error says why. Entries left out one
    // by one do not make it null; they show up only in the log.
    std::unique_ptr<AssetBundle> bundle;
    std::string error;
};

// Gives each test its own empty library and log, so checks on the number of registered pictures or
// logged lines start from nothing. The library is a member while bundles are locals of the test
// body, so it outlives every bundle made with it.
class AssetBundleTest : public ::testing::Test {
protected:
    // Every refusal is logged; the test reads the lines instead of stderr.
    void SetUp() override { eng::Log::setStderrEnabled(false); }
    // The switch is static and would outlast the fixture, silencing whatever runs next in the same
    // process.
    void TearDown() override { eng::Log::setStderrEnabled(true); }
    // Can be called several times in a test. All bundles then share one library and one log, so a
    // test that counts lines per load has to clear the log itself.
    Loaded load(const std::string& bytes) {
        Loaded l;
        l.bundle = AssetBundle::fromBytes(bytes, &l.error, library);
        return l;
    }
    // Whether a warning names the entry and says why it was left out.
    bool refused(const std::string& entry, const std::string& why) const {
        // Both parts must be in the same line, and the quotes make the name match whole: 'a.svg'
        // is not found in a line about 'aa.svg'. An empty entry looks for a pair of quotes with
        // nothing between them.
        for (const std::string& line : log.lines)
            if (line.find("'" + entry + "'") != line.npos && line.find(why) != line.npos) return true;
        return false;
    }

    eng::PictureLibrary library;
    eng::LogCapture log;
};

// Aspect here is height over width: 100 / 200 is 0.5, and for the PNG below 60 / 30 is 2.
const std::string kWide = solidSvg(200, 100, "#ff0000"); // aspect 0.5
const std::string kTall = solidPng(30, 60, kGreen);      // aspect 2

// Two names differ only in case and must stay two assets. The entries are packed out of sorted
// order, so the order of assets() cannot come from the archive by chance.
std::string goodBundle() {
    return zipOf({{"wide.svg", kWide}, {"tall.png", kTall}, {"Wide.svg", solidSvg(100, 100, "#0000ff")}});
}

// Needs a library nothing has been registered in, since it checks for 0 pictures before the first
// loadSprite and for exactly 2 after. A failed ASSERT in here returns from this helper only; the
// calling test carries on.
void expectGood(AssetBundle& bundle, eng::PictureLibrary& library) {
    // The order is by byte value, in which capitals come before small letters: "Wide", then
    // "tall", then "wide".
    EXPECT_EQ(bundle.assets(), (std::vector<std::string>{"Wide", "tall", "wide"}));
    EXPECT_TRUE(bundle.contains("wide"));
    EXPECT_FALSE(bundle.contains("WIDE"));
    EXPECT_FALSE(bundle.contains("wide.svg"));
    EXPECT_EQ(library.size(), 0u) << "nothing is registered before a sprite asks";

    struct Want {
        const char* asset;
        float aspect;
        int w, h;
        std::uint32_t colour;
    };
    // Each size asked for has the aspect of its picture (20 / 40 and 20 / 10), so the picture
    // fills the surface and the centre pixel shows its colour rather than a margin.
    for (const Want& want : {Want{"wide", 0.5f, 40, 20, kRed}, Want{"tall", 2.0f, 10, 20, kGreen}}) {
        SCOPED_TRACE(want.asset);
        const eng::SpriteRef sprite = bundle.loadSprite(want.asset);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name, std::string("bundle/") + want.asset);
        // Sprites are one unit wide whatever the picture's pixels, so the height alone carries the
        // aspect.
        EXPECT_FLOAT_EQ(sprite->width, 1.0f);
        EXPECT_NEAR(sprite->height, want.aspect, 0.01f);
        const eng::PictureDataRef picture = library.find(sprite->name);
        ASSERT_NE(picture, nullptr);
        SDL_Surface* surface = eng::decodePicture(*picture, want.w, want.h);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(pixelAt(*surface, want.w / 2, want.h / 2), want.colour);
        // The surface belongs to the caller of decodePicture. The ASSERT above can return early
        // only when there is none to free.
        SDL_FreeSurface(surface);
    }
    // The archive holds three pictures but only two were asked for: "Wide" is listed and still not
    // registered.
    EXPECT_EQ(library.size(), 2u);
    EXPECT_EQ(bundle.loadSprite("missing"), nullptr);
    EXPECT_FALSE(library.contains("bundle/missing"));
}

TEST_F(AssetBundleTest, LoadsAGoodBundleFromBytes) {
    Loaded l = load(goodBundle());
    ASSERT_NE(l.bundle, nullptr) << l.error;
    expectGood(*l.bundle, library);
}

TEST_F(AssetBundleTest, LoadsAGoodBundleFromAFile) {
    testing_support::TempDir dir("bundle");
    const auto file = dir.path() / "crosspromotionbundle.zip";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // fromFile opens the file.
    std::ofstream(file, std::ios::binary) << goodBundle();
    std::string error;
    auto bundle = AssetBundle::fromFile(file, &error, library);
    ASSERT_NE(bundle, nullptr) << error;
    expectGood(*bundle, library);
    // Lists the whole folder after the sprites were loaded, so a file unpacked at any step up to
    // here would appear as a second path.
    EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator(dir.path()), {}),
              std::vector<std::filesystem::path>{file})
        << "nothing of the bundle is written beside it";
}

// Both bundles register under the same key, "bundle/icon", so whichever was asked last owns it.
// Asking the first bundle again has to put its SVG back in place of the second one's PNG; if it
// returned its sprite without registering, that sprite would be drawn with the other bundle's
// picture.
TEST_F(AssetBundleTest, ASpriteIsRegisteredAgainOverAnotherBundlesPicture) {
    auto first = load(zipOf({{"icon.svg", solidSvg(10, 10, "#ff0000")}})).bundle;
    auto second = load(zipOf({{"icon.png", solidPng(10, 10, kGreen)}})).bundle;
    ASSERT_TRUE(first && second);
    first->loadSprite("icon");
    second->loadSprite("icon");
    EXPECT_EQ(library.find("bundle/icon")->kind, eng::PictureKind::Png);
    const eng::SpriteRef again = first->loadSprite("icon");
    EXPECT_EQ(library.find("bundle/icon")->kind, eng::PictureKind::Svg);
    EXPECT_EQ(again, first->loadSprite("icon")) << "one sprite per asset";
}

// ---- Entries left out, each beside good ones that still load. ----

struct Refusal {
    const char* name;
    std::function<std::string()> archive; // holds "good.svg", the refused entry, then "after.png"
    std::string entry;                    // as logged
    std::string why;
    std::string asset = {}; // the asset it would have given, which must not be there
};

// The refused entry sits in the middle, so a bundle that stopped at it would lose "after" and one
// that dropped what came before would lose "good".
std::string between(ZipEntry refused) { return zipOf({{"good.svg", kWide}, std::move(refused), {"after.png", kTall}}); }
std::string rawBetween(RawEntry refused) {
    return rawZip({stored("good.svg", kWide), std::move(refused), stored("after.png", kTall)});
}
// An archive with two entries of one name: libzip writes another name, then it is renamed.
std::string twiceNamed() {
    // The two names must have equal length, because they are overwritten in place and every offset
    // in the archive has to stay valid.
    std::string bytes = zipOf({{"good.svg", kWide}, {"goox.svg", kWide}, {"after.png", kTall}});
    // A name is stored twice, in the local header and in the directory, so each occurrence is
    // patched. Searching on from the same position is fine, as the patched bytes no longer match.
    for (std::size_t at = bytes.find("goox.svg"); at != bytes.npos; at = bytes.find("goox.svg", at))
        bytes[at + 3] = 'd';
    return bytes;
}

// A PNG whose header claims a picture of 100000 x 100000 pixels.
std::string hugePng() {
    std::string png = solidPng(4, 4, kGreen);
    // A PNG's width and height start at byte 16, after the 8-byte signature and the length and
    // type of the first chunk. Each is four bytes, high byte first: 00 01 86 a0 is 100000. The
    // chunk's checksum is left as it was, yet the reason expected is the size.
    png.replace(16, 8, std::string("\x00\x01\x86\xa0\x00\x01\x86\xa0", 8));
    return png;
}

// GoogleTest finds this overload through the parameter's namespace and prints the case by name;
// without it a failure would show the struct as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class RefusedEntries : public AssetBundleTest, public ::testing::WithParamInterface<Refusal> {};

// Runs each case through the same checks: the archive loads, exactly the two good neighbours are
// listed, and the log names the entry with the reason. It then loads "after" and checks its
// picture, so the entry following the refused one is known to be intact, not just present.
TEST_P(RefusedEntries, AreLeftOutWithAReason) {
    const Refusal& c = GetParam();
    Loaded l = load(c.archive());
    ASSERT_NE(l.bundle, nullptr) << l.error;
    EXPECT_EQ(l.bundle->assets(), (std::vector<std::string>{"after", "good"}));
    EXPECT_TRUE(refused(c.entry, c.why)) << ::testing::PrintToString(log.lines);
    // Left empty where there is nothing to look for, or where the name rightly exists: in
    // SameAssetTwoTypes the asset 'good' is present, from the first entry.
    if (!c.asset.empty()) {
        EXPECT_FALSE(l.bundle->contains(c.asset));
    }
    ASSERT_NE(l.bundle->loadSprite("after"), nullptr);
    EXPECT_TRUE(eng::checkPicture(*library.find("bundle/after")));
}

// The last argument turns each case's name into part of the test's name, so names must be unique
// and made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Bundle, RefusedEntries,
    ::testing::Values(Refusal{"Folder",
                              [] {
                                  return between({"icons/a.svg", kWide});
                              },
                              "icons/a.svg", "has a folder"},
                      Refusal{"BackslashFolder",
                              [] {
                                  return between({"icons\\a.svg", kWide});
                              },
                              "icons\\a.svg", "has a folder"},
                      Refusal{"WayUp",
                              [] {
                                  return between({"../a.svg", kWide});
                              },
                              "../a.svg", "\"..\""},
                      Refusal{"DotsForAName",
                              [] {
                                  // Taking ".svg" off "...svg" leaves "..", so an asset of that
                                  // name would arise although the entry has no folder in it.
                                  return between({"...svg", kWide});
                              },
                              "...svg", "\"..\"", ".."},
                      Refusal{"Absolute",
                              [] {
                                  return between({"/a.svg", kWide});
                              },
                              "/a.svg", "absolute path"},
                      Refusal{"Drive",
                              [] {
                                  // No slash follows the colon, yet a drive prefix alone is enough
                                  // to count as absolute.
                                  return between({"C:a.svg", kWide});
                              },
                              "C:a.svg", "absolute path"},
                      Refusal{"ControlCharacter",
                              [] {
                                  // The newline is expected as '?' in the log, so a name cannot
                                  // break its warning into two lines.
                                  return between({"a\nb.svg", kWide});
                              },
                              "a?b.svg", "control character"},
                      Refusal{"EmptyName", [] { return rawBetween(stored("", kWide)); }, "", "name is empty"},
                      Refusal{"EmptyAsset",
                              [] {
                                  return between({".svg", kWide});
                              },
                              ".svg", "asset name is empty"},
                      Refusal{"NoPictureType",
                              [] {
                                  return between({"a.jpg", kWide});
                              },
                              "a.jpg", "neither in .png nor"},
                      Refusal{"UpperCaseType",
                              [] {
                                  return between({"a.SVG", kWide});
                              },
                              "a.SVG", "neither in .png nor"},
                      Refusal{"NoType",
                              [] {
                                  return between({"wide", kWide});
                              },
                              "wide", "neither in .png nor"},
                      Refusal{"SameAssetTwoTypes",
                              [] {
                                  // Comes after good.svg, so the first picture for an asset keeps
                                  // the name and the later one is refused.
                                  return between({"good.png", kTall});
                              },
                              "good.png", "second picture for asset 'good'"},
                      Refusal{"SameNameTwice", twiceNamed, "good.svg", "second picture for asset 'good'"},
                      Refusal{"PngAsSvg",
                              [] {
                                  return between({"a.svg", kTall});
                              },
                              "a.svg", "not an SVG", "a"},
                      Refusal{"SvgAsPng",
                              [] {
                                  return between({"a.png", kWide});
                              },
                              "a.png", "not a PNG", "a"},
                      Refusal{"TruncatedPng",
                              [] {
                                  // What is left still starts as a PNG should, so the reason
                                  // expected is the failed decode and not a wrong type.
                                  return between({"a.png", kTall.substr(0, kTall.size() / 2)});
                              },
                              "a.png", "does not decode", "a"},
                      Refusal{"HugePng",
                              [] {
                                  return between({"a.png", hugePng()});
                              },
                              "a.png", "at most 4096", "a"},
                      Refusal{"Encrypted",
                              [] {
                                  return between({"a.svg", kWide, true});
                              },
                              "a.svg", "encrypted", "a"},
                      Refusal{"EncryptedFlagOnly",
                              [] {
                                  RawEntry e = stored("a.svg", kWide);
                                  // The data is plain and readable here; the flag alone must be
                                  // enough for the refusal.
                                  e.flags = 1;
                                  return rawBetween(e);
                              },
                              "a.svg", "encrypted", "a"},
                      Refusal{"WrongChecksum",
                              [] {
                                  RawEntry e = stored("a.svg", kWide);
                                  // One flipped bit with the data untouched, so the mismatch can
                                  // only show once the entry has been read to its end and its
                                  // checksum compared.
                                  e.crc ^= 1;
                                  return rawBetween(e);
                              },
                              "a.svg", "cannot be read", "a"},
                      Refusal{"UnknownCompression",
                              [] {
                                  RawEntry e = stored("a.svg", kWide);
                                  e.method = 77;
                                  return rawBetween(e);
                              },
                              "a.svg", "cannot be opened", "a"},
                      Refusal{"DeclaresMoreThan4MiB",
                              [] {
                                  // 4 * 1048576 + 1 is the 4194305 in the expected reason. The
                                  // fourth argument of solidSvg is the length the text is brought
                                  // to.
                                  return between({"a.svg", solidSvg(8, 8, "#ff0000", 4 * kMiB + 1)});
                              },
                              "a.svg", "declares 4194305 bytes", "a"},
                      // Declaring 100 bytes, it inflates to 1 GiB and then to junk: a reader that went on past
                      // 4 MiB would meet the junk and the wrong size, and say so instead.
                      Refusal{"BombDeclaringLittle",
                              [] {
                                  // After the payload come method 8, flags 0, checksum 0 and a
                                  // declared size of 100. The 1024 repeated pieces take only about
                                  // 1 MiB in the archive, so its own size gives no reason to
                                  // refuse it.
                                  return rawBetween({"a.svg", deflatedZeros(1024, "junk"), 8, 0, 0, 100});
                              },
                              "a.svg", "unpacks to more than 4 MiB", "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The limits, on and past each. ----

TEST_F(AssetBundleTest, AnEntryOfExactly4MiBLoadsAndOneByteMoreDoesNot) {
    const std::string exact = solidSvg(8, 8, "#ff0000", AssetBundle::kMaxEntryBytes);
    const std::string over = solidSvg(8, 8, "#ff0000", AssetBundle::kMaxEntryBytes + 1);
    // Guards the test itself: were the text or the constant off by a byte, neither side of the
    // limit would be tested.
    ASSERT_EQ(exact.size(), 4 * kMiB);
    Loaded l = load(zipOf({{"exact.svg", exact}, {"over.svg", over}}));
    ASSERT_NE(l.bundle, nullptr) << l.error;
    EXPECT_EQ(l.bundle->assets(), std::vector<std::string>{"exact"});
    // The honest entry is refused for the size it declares. The one further down declares 1000 and
    // has to be caught by counting, which is why its reason is worded differently.
    EXPECT_TRUE(refused("over.svg", "at most 4 MiB"));

    // Declaring less, the entry is still caught at the one byte more, by counting: 4 MiB of
    // zeros and a last block of one byte. (Exactly 4 MiB declared as less cannot pass: the
    // archive's own check of the size at the end refuses it.)
    const std::string oneMore = deflatedZeros(4, std::string("\x01\x01\x00\xfe\xff", 5) + "x");
    // The last block is final and stored, with length 1, complement fffe and the byte 'x'. The
    // entry therefore unpacks to 4194304 + 1 bytes.
    l = load(rawZip({stored("exact.svg", exact), {"over.svg", oneMore, 8, 0, 0, 1000}}));
    ASSERT_NE(l.bundle, nullptr) << l.error;
    EXPECT_EQ(l.bundle->assets(), std::vector<std::string>{"exact"});
    EXPECT_TRUE(refused("over.svg", "unpacks to more than 4 MiB"));
}

TEST_F(AssetBundleTest, ABundleStopsOnceItUnpacksToMoreThan64MiB) {
    const std::string full = solidSvg(8, 8, "#ff0000", AssetBundle::kMaxEntryBytes);
    std::vector<ZipEntry> entries;
    // 64 MiB / 4 MiB gives 16 entries. Numbering from 10 keeps every name at two digits, p10 to
    // p25.
    for (std::size_t i = 0; i < AssetBundle::kMaxBundleBytes / full.size(); ++i)
        entries.push_back({"p" + std::to_string(10 + i) + ".svg", full});
    Loaded exact = load(zipOf(entries));
    ASSERT_NE(exact.bundle, nullptr) << exact.error;
    EXPECT_EQ(exact.bundle->assets().size(), 16u) << "exactly 64 MiB loads";

    // A single byte is enough to pass the limit. It is no valid SVG either, but the expected
    // reason is the limit.
    entries.push_back({"q1.svg", "<"}); // one byte more
    entries.push_back({"q2.svg", kWide});
    Loaded over = load(zipOf(entries));
    ASSERT_NE(over.bundle, nullptr) << over.error;
    EXPECT_EQ(over.bundle->assets().size(), 16u);
    EXPECT_FALSE(over.bundle->contains("q2"));
    // The bundle stops here for good: q2.svg is sound and small, and it is the 1 entry counted as
    // coming after.
    EXPECT_TRUE(refused("q1.svg", "more than 64 MiB; left out it and the 1 entries after it"));
}

// The 16 refused entries use up exactly 64 MiB although none of them becomes a picture. The next
// one declares 0 bytes, so a sum of declared sizes would not pass the limit; only counting bytes
// as they inflate does. The picture after it is then left out as well.
TEST_F(AssetBundleTest, EntriesLeftOutStillCountAndALiarCannotPassTheBundlesLimit) {
    // 16 entries of 4 MiB of zeros, left out as no SVG once read; then one declaring nothing that
    // inflates to 1 MiB, and a good picture.
    RawEntry zeros{"", deflatedZeros(4, kFinalBlock),      8,
                   0,  crcOf(std::string(4 * kMiB, '\0')), static_cast<std::uint32_t>(4 * kMiB)};
    std::vector<RawEntry> entries;
    for (int i = 0; i < 16; ++i) {
        zeros.name = "p" + std::to_string(10 + i) + ".svg";
        entries.push_back(zeros);
    }
    entries.push_back({"liar.svg", deflatedZeros(1, kFinalBlock), 8, 0, 0, 0});
    entries.push_back(stored("later.svg", kWide));
    Loaded l = load(rawZip(entries));
    ASSERT_NE(l.bundle, nullptr) << l.error;
    EXPECT_TRUE(l.bundle->assets().empty());
    // p25 is the sixteenth entry and ends exactly on the limit, so it is still read and refused
    // for its content, not for the bundle's size.
    EXPECT_TRUE(refused("p25.svg", "not an SVG"));
    EXPECT_TRUE(refused("liar.svg", "more than 64 MiB; left out it and the 1 entries after it"));
}

// Pictures whose own headers are hostile are left out, each with its reason, and the rest load.
TEST_F(AssetBundleTest, PicturesOfHostileSizesAreLeftOutAndTheRestLoad) {
    const struct {
        const char* name;
        std::string entry, bytes, why;
    } cases[] = {
        // 252 bytes packed; reading its size once overflowed the stack.
        {"a width of 40,000 digits", "long.svg", testing_support::longWidthSvg(), "does not say its size"},
        {"a width that scales to infinity", "tiny.svg",
         "<svg width=\"1e-307\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>", "does not say its size"},
        {"a PNG one pixel wider than the largest", "wide.png", testing_support::blankPng(eng::kMaxPictureSide + 1, 1),
         "at most 4096"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded l = load(zipOf({{c.entry, c.bytes}, {"wide.svg", kWide}}));
        ASSERT_NE(l.bundle, nullptr) << l.error;
        // In the last case the refused wide.png and the good wide.svg would give the same asset. A
        // refused picture must not hold on to its name, or the good one would be turned away as a
        // second picture.
        EXPECT_EQ(l.bundle->assets(), std::vector<std::string>{"wide"});
        EXPECT_TRUE(refused(c.entry, c.why));
    }
}

// PNG headers count against the bundle's pixels before any is decoded, SVGs' bytes against its
// SVG bytes: four of the largest PNGs (or SVGs) make exactly a budget, one pixel (or byte) more
// is left out with one warning for all of those, and the other budget still has room.
TEST_F(AssetBundleTest, PicturesPastTheBundlesBudgetsAreLeftOutBeforeDecoding) {
    // The static_asserts below tie the cases to the constants: if a budget changes, the test stops
    // compiling instead of quietly testing a sum that is no longer on the edge.
    const std::string largest = testing_support::blankPng(eng::kMaxPictureSide, eng::kMaxPictureSide);
    static_assert(AssetBundle::kMaxBundlePixels == 4ull * eng::kMaxPictureSide * eng::kMaxPictureSide);
    const std::string largestSvg = testing_support::heavySvg(512 << 10);
    static_assert(AssetBundle::kMaxBundleSvgBytes == 4 * (512 << 10));
    const struct {
        const char* name;
        std::vector<ZipEntry> entries;
        // In the order assets() gives, so sorted by name. Where a case goes past one budget, "f"
        // is of the other type and has to load after the refused "e".
        std::vector<std::string> loaded;
        bool warned;
    } cases[] = {
        {"on the budget",
         {{"a.png", largest}, {"b.png", largest}, {"c.png", largest}, {"d.png", largest}},
         {"a", "b", "c", "d"},
         false},
        {"one pixel past it",
         {{"a.png", largest},
          {"b.png", largest},
          {"c.png", largest},
          {"d.png", largest},
          {"e.png", testing_support::blankPng(1, 1)},
          {"f.svg", kWide}},
         {"a", "b", "c", "d", "f"},
         true},
        {"under it", {{"a.png", largest}, {"e.png", testing_support::blankPng(1, 1)}}, {"a", "e"}, false},
        {"SVG bytes on the budget",
         {{"a.svg", largestSvg}, {"b.svg", largestSvg}, {"c.svg", largestSvg}, {"d.svg", largestSvg}},
         {"a", "b", "c", "d"},
         false},
        {"SVG bytes one past it",
         {{"a.svg", largestSvg},
          {"b.svg", largestSvg},
          {"c.svg", largestSvg},
          {"d.svg", largestSvg},
          {"e.svg", "<svg width=\"1\" height=\"1\"/>"},
          {"f.png", testing_support::blankPng(1, 1)}},
         {"a", "b", "c", "d", "f"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's log, so a warning left from an earlier case would be
        // counted again below.
        log.lines.clear();
        Loaded l = load(zipOf(c.entries));
        ASSERT_NE(l.bundle, nullptr) << l.error;
        EXPECT_EQ(l.bundle->assets(), c.loaded);
        const auto warnings = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("with them the bundle's") != line.npos;
        });
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
    }
}

// A PNG longer than the kept side is shrunk to it once, when checked, keeping its aspect, so
// drawing it never decodes the large one; one on that side is kept as it came.
TEST_F(AssetBundleTest, LargePngsAreKeptShrunkToTheKeptSide) {
    static_assert(AssetBundle::kKeptPngSide == 512);
    const struct {
        const char* asset;
        // The longer side becomes 512 and the other follows: 4096 x 2048 is divided by 8 to 512 x
        // 256. For 513 x 1 the height would come to just under 1 and is kept at 1, never 0.
        std::uint32_t width, height, keptWidth, keptHeight;
    } cases[] = {{"on", 512, 512, 512, 512}, {"past", 513, 1, 512, 1}, {"large", 4096, 2048, 512, 256}};
    std::vector<ZipEntry> entries;
    for (const auto& c : cases) entries.push_back({std::string(c.asset) + ".png", solidPng(c.width, c.height, kGreen)});
    Loaded l = load(zipOf(entries));
    ASSERT_NE(l.bundle, nullptr) << l.error;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asset);
        const eng::SpriteRef sprite = l.bundle->loadSprite(c.asset);
        ASSERT_NE(sprite, nullptr);
        // Computed from the size as packed, not as kept: for "past" that is 1 / 513, which this
        // comparison tells apart from the 1 / 512 of the shrunk picture.
        EXPECT_FLOAT_EQ(sprite->height, static_cast<float>(c.height) / static_cast<float>(c.width));
        const eng::PictureDataRef picture = library.find(sprite->name);
        const auto kept = eng::picture_header::pngSize(picture->bytes);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->first, c.keptWidth);
        EXPECT_EQ(kept->second, c.keptHeight);
        if (c.width == c.keptWidth) {
            // c refers into the array, so the pointer difference is its index, and entries was
            // filled in the same order. Equal bytes mean a picture already small enough was not
            // encoded anew.
            EXPECT_EQ(picture->bytes, entries[&c - cases].data);
        }
        SDL_Surface* surface = eng::decodePicture(*picture, 8, 8);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(pixelAt(*surface, 4, 4), kGreen);
        SDL_FreeSurface(surface);
    }
}

// Thousands of entries naming one large PNG cost no more than the bundle's pixels: the first
// four load, the rest are left out in one warning that names the first and counts them.
TEST_F(AssetBundleTest, ManyEntriesOfOnePictureStopAtTheBundlesPixels) {
    const std::string png = testing_support::blankPng(eng::kMaxPictureSide, eng::kMaxPictureSide);
    // 4000 stays under the limit of 4096 entries, so the archive is not refused as a whole and the
    // pixel budget is what stops it.
    Loaded l = load(testing_support::sharedEntryZip(png, 4000));
    ASSERT_NE(l.bundle, nullptr) << l.error;
    // Entries are named by their index, so these are the first four, and the first one left out is
    // '4.png', with 4000 - 4 = 3996 in the warning.
    EXPECT_EQ(l.bundle->assets(), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_TRUE(log.contains("Icon bundle: left out 3996 pictures (the first '4.png'): with them the "
                             "bundle's PNG pictures would pass 64 million pixels"));
    EXPECT_TRUE(log.contains("Icon bundle: 4 pictures, 3996 entries left out"));
}

// A bundle read on a worker logs nothing until the main thread takes it; a run without a
// window waits for it where it is first asked for, a window's frame does not.
TEST_F(AssetBundleTest, ABundleLoadedOnAWorkerIsLoggedWhenTaken) {
    eng::Engine engine;
    // The four large pictures keep the worker busy long enough for the first look at the condition
    // to come before it ends; bad.txt adds a warning whose moment of logging can be checked.
    const std::string slow =
        testing_support::manyPngsZip(4, eng::kMaxPictureSide, eng::kMaxPictureSide, {{"bad.txt", "x"}});
    for (const bool waits : {true, false}) {
        SCOPED_TRACE(waits ? "without a window" : "in a window");
        engine.screen().waitsForWorkers = waits;
        log.lines.clear();
        eng::BundleLoad load = eng::BundleLoad::fromBytes(engine, slow, library);
        const eng::WaitUntil finished = load.finished();
        // Four pictures of 16 million pixels take tens of milliseconds to decode.
        EXPECT_EQ(finished.condition(), waits);
        while (!finished.condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The worker is done and has already turned bad.txt away, yet nothing may be logged before
        // take. The call to front() runs only if the check fails, so never on an empty list.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        std::string error;
        const auto bundle = load.take(&error);
        ASSERT_NE(bundle, nullptr) << error;
        EXPECT_EQ(bundle->assets().size(), 4u);
        // Compares the whole log: the warning comes before the summary, and there is no third
        // line.
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "Icon bundle: left out 'bad.txt': its name ends neither in .png nor in .svg",
                                 "Icon bundle: 4 pictures, 1 entries left out"}));
        EXPECT_EQ(load.take(&error), nullptr) << "handed out once";
    }
    // A failure is logged as fromBytes logs it.
    log.lines.clear();
    // Bytes that are no archive fail on the worker, so here too the error and its log line come
    // only with take.
    eng::BundleLoad broken = eng::BundleLoad::fromBytes(engine, "PK not really", library);
    while (!broken.finished().condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::string error;
    EXPECT_EQ(broken.take(&error), nullptr);
    EXPECT_NE(error.find("not a zip archive"), std::string::npos) << error;
    ASSERT_EQ(log.lines.size(), 1u);
    // The caller and the log get the same text, the log with a prefix in front.
    EXPECT_EQ(log.lines[0], "Icon bundle not loaded: " + error);
}

// Having no pictures is not a failure: the result is an empty bundle rather than null, so callers
// must tell the two apart.
TEST_F(AssetBundleTest, ABundleOfNoPicturesLoadsEmpty) {
    Loaded l = load(zipOf({{"readme.txt", "hello"}}));
    ASSERT_NE(l.bundle, nullptr) << l.error;
    EXPECT_TRUE(l.bundle->assets().empty());
    EXPECT_EQ(l.bundle->loadSprite("readme"), nullptr);
}

// ---- Inputs that are no bundle at all. ----

struct NotABundle {
    const char* name;
    std::function<std::string()> bytes;
    // Only a part of the message, searched for in the error, so the rest of the wording may
    // change.
    std::string why;
};

void PrintTo(const NotABundle& c, std::ostream* os) { *os << c.name; }

class UnreadableBundles : public AssetBundleTest, public ::testing::WithParamInterface<NotABundle> {};

// The opposite of RefusedEntries: here there is no bundle at all, the reason comes through the
// error argument, and the library stays empty.
TEST_P(UnreadableBundles, FailAsAWholeWithAReason) {
    Loaded l = load(GetParam().bytes());
    EXPECT_EQ(l.bundle, nullptr);
    EXPECT_NE(l.error.find(GetParam().why), std::string::npos) << l.error;
    EXPECT_EQ(library.size(), 0u);
}

// Keeps the front of the archive. A ZIP is read from the record at its end, so losing even the
// last byte spoils it while every picture in it is still complete.
std::string cut(std::size_t keep) { return goodBundle().substr(0, keep); }

INSTANTIATE_TEST_SUITE_P(
    Bundle, UnreadableBundles,
    ::testing::Values(
        NotABundle{"Empty", [] { return std::string(); }, "empty"},
        NotABundle{"Text", [] { return std::string("<html>503 Service Unavailable</html>"); }, "not a zip"},
        NotABundle{"APicture", [] { return kTall; }, "not a zip"},
        NotABundle{"TruncatedToHalf", [] { return cut(goodBundle().size() / 2); }, "not a zip"},
        NotABundle{"LastByteCut", [] { return cut(goodBundle().size() - 1); }, "not a zip"},
        NotABundle{"EndRecordOnly", [] { return goodBundle().substr(goodBundle().size() - 22); }, "not a zip"},
        NotABundle{"TooLarge", [] { return std::string(AssetBundle::kMaxArchiveBytes + 1, 'x'); }, "at most 65 MiB"},
        NotABundle{"TooManyEntries",
                   [] {
                       // One entry more than allowed, 4096 + 1. They all share one name, but the
                       // count is the reason expected, so no entry is judged by itself.
                       std::vector<RawEntry> many(AssetBundle::kMaxEntries + 1, stored("x.svg", "<svg/>"));
                       return rawZip(many);
                   },
                   "4097 entries"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssetBundleTest, AFileThatIsMissingOrTooLargeFails) {
    testing_support::TempDir dir("bundle");
    std::string error;
    EXPECT_EQ(AssetBundle::fromFile(dir.path() / "missing.zip", &error, library), nullptr);
    // The message has to name the file.
    EXPECT_NE(error.find("missing.zip"), std::string::npos) << error;

    const auto large = dir.path() / "large.zip";
    std::ofstream(large, std::ios::binary) << goodBundle();
    // Growing the file pads it with zeros behind a good bundle, so its size is the reason
    // expected, not its content.
    std::filesystem::resize_file(large, AssetBundle::kMaxArchiveBytes + 1); // sparse: costs nothing
    EXPECT_EQ(AssetBundle::fromFile(large, &error, library), nullptr);
    // error still held the message about the missing file before this call, so finding the new
    // reason shows that it was replaced.
    EXPECT_NE(error.find("at most 65 MiB"), std::string::npos) << error;

    EXPECT_EQ(AssetBundle::fromFile(dir.path(), &error, library), nullptr) << "a folder";
}

} // namespace
