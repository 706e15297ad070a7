// SPDX-License-Identifier: MIT
// The icon bundle: a zip file from the studio's server holding one picture per promoted game,
// each at the top level as ASSET.png or ASSET.svg. It is read whole into memory and checked
// entry by entry: an entry that is hostile or broken is left out with a logged reason and the
// rest still load. Nothing of it is ever written to disk here (the download keeps the one
// bundle file); its pictures go to a PictureLibrary only when a sprite asks for them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Sequence.h"
#include "engine/render/PictureLibrary.h"
#include "engine/render/Sprite.h"

namespace eng {

class Engine;

class AssetBundle {
public:
    // An entry unpacking to more than this is left out; so is every entry once the bundle's
    // running total passes kMaxBundleBytes. Both count the bytes actually inflated: the sizes
    // an archive declares are only used to refuse early.
    static constexpr std::size_t kMaxEntryBytes = std::size_t{4} << 20;
    static constexpr std::size_t kMaxBundleBytes = std::size_t{64} << 20;
    // The largest archive read at all, packed; a bundle within the limits above is smaller.
    static constexpr std::size_t kMaxArchiveBytes = kMaxBundleBytes + (std::size_t{1} << 20);
    // A bundle with more entries than this is no bundle of ours and fails as a whole.
    static constexpr std::size_t kMaxEntries = 4096;
    // The pixels the PNG pictures of one bundle may have together, as their headers say before
    // any is decoded (each one is at most kMaxPictureSide a side): a PNG past it is left out.
    static constexpr std::uint64_t kMaxBundlePixels = std::uint64_t{64} << 20;
    // The bytes the SVG pictures of one bundle may have together outside their comments (each
    // one at most 512 KiB): drawing takes time along them. An SVG past it is left out.
    static constexpr std::uint64_t kMaxBundleSvgBytes = std::uint64_t{2} << 20;
    // The time checking one bundle's pictures may take; the entries after it are left out. A
    // bundle of ours takes a few milliseconds. A sanitizer build checks several times slower,
    // so its budget grows to match: a bundle that fits in a player's build fits there too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr std::chrono::milliseconds kCheckTime{15000};
#else
    static constexpr std::chrono::milliseconds kCheckTime{1500};
#endif
    // The longest side a PNG is kept at: a larger one is shrunk to it when checked, once, so
    // drawing it never decodes millions of pixels in a frame (icons are drawn far smaller).
    static constexpr int kKeptPngSide = 512;
    // The prefix of the sprite names this bundle's pictures are registered under, which keeps
    // them apart from the game's own sprites: asset "x" is sprite "bundle/x".
    static constexpr std::string_view kSpritePrefix = "bundle/";

    // The bundle in `data` (a download), or null with `error` (when given) saying why: the data
    // is not a zip, is damaged or too large. `data` need not outlive the call. Sprites go to
    // `library`, which must outlive the bundle.
    static std::unique_ptr<AssetBundle> fromBytes(std::string_view data, std::string* error = nullptr,
                                                  PictureLibrary& library = PictureLibrary::shared());
    // The same from a file, which is read whole (at most kMaxArchiveBytes).
    static std::unique_ptr<AssetBundle> fromFile(const std::filesystem::path& path, std::string* error = nullptr,
                                                 PictureLibrary& library = PictureLibrary::shared());

    // Whether the bundle holds a picture for that asset (names are case-sensitive).
    bool contains(std::string_view asset) const;
    // The assets held, sorted.
    std::vector<std::string> assets() const;
    // The asset's picture registered in the library as spriteName(asset), and a sprite of that
    // name one unit wide and as high as the picture's aspect gives (so a UI image can keep it);
    // null when the bundle has no such asset. The picture stays registered after the bundle
    // is gone, for sprites still showing it.
    SpriteRef loadSprite(std::string_view asset);

    static std::string spriteName(std::string_view asset);

    // The archive's reading itself, with libzip, inside the net module: fromBytes hands the
    // data over once its size is checked, and the bundle or its failure comes back as from there.
    // It logs nothing (it may run on a worker): what it finds is noted for the caller to log.
    static std::unique_ptr<AssetBundle> unpack(std::string_view data, std::string* error, PictureLibrary& library);

private:
    friend class BundleLoad;

    struct Entry {
        PictureDataRef picture;
        float aspect = 1; // height / width
        SpriteRef sprite; // made at the first loadSprite
    };

    explicit AssetBundle(PictureLibrary& library) : library_(library) {}

    // fromBytes and fromFile logging nothing, for any thread; a failure says why in `why`.
    static std::unique_ptr<AssetBundle> read(std::string_view data, std::string& why, PictureLibrary& library);
    static std::unique_ptr<AssetBundle> readFile(const std::filesystem::path& path, std::string& why,
                                                 PictureLibrary& library);
    // What a read found, logged on the thread that takes the bundle: the bundle, or its failure.
    static std::unique_ptr<AssetBundle> reported(std::unique_ptr<AssetBundle> bundle, const std::string& why,
                                                 std::string* error);

    void note(LogLevel level, std::string text) { notes_.emplace_back(level, std::move(text)); }

    PictureLibrary& library_;
    std::map<std::string, Entry, std::less<>> entries_;
    std::vector<std::pair<LogLevel, std::string>> notes_; // logged when taken, then dropped
};

// An icon bundle read and checked on a worker thread of its own, so the frame that asked for
// it goes on while its pictures are checked (checking a hostile bundle takes up to
// AssetBundle::kCheckTime). A run without a window (Screen::waitsForWorkers) waits for it
// instead, in the sequences step that first asks, so such a run repeats frame for frame.
//
//   BundleLoad load = BundleLoad::fromBytes(engine(), www.text());
//   co_await load.finished();
//   auto bundle = load.take(&why); // logged as AssetBundle::fromBytes logs
//
// Dropping the last copy before the end waits for the worker (at most that check time).
class BundleLoad {
public:
    BundleLoad() = default; // nothing loading: never finished

    static BundleLoad fromBytes(Engine& engine, std::string data, PictureLibrary& library = PictureLibrary::shared());
    static BundleLoad fromFile(Engine& engine, std::filesystem::path path,
                               PictureLibrary& library = PictureLibrary::shared());

    bool started() const { return state_ != nullptr; }
    bool done() const;
    // For a timed sequence: goes on once the worker is done.
    WaitUntil finished() const;
    // On the main thread once done: the bundle, or null with `error`; what the reading found is
    // logged here. The bundle is handed out once.
    std::unique_ptr<AssetBundle> take(std::string* error = nullptr);

private:
    struct State;
    static BundleLoad start(Engine& engine, std::function<std::unique_ptr<AssetBundle>(std::string&)> read);
    std::shared_ptr<State> state_;
};

} // namespace eng
