// SPDX-License-Identifier: MIT
// The reading of an icon bundle's archive, with libzip: part of the net module
// (engine/net/NetModule.h), as bundles come from downloads: AssetBundle::unpack.
#include "engine/store/AssetBundle.h"

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/core/Log.h"
#include "engine/render/PictureHeader.h"
#include "engine/store/AssetBundleReading.h"

namespace eng {

namespace {

using bundle::failed;
using bundle::kReadChunk;
using bundle::mib;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// A name from the archive as it may be logged: control characters shown as '?', and short.
std::string printable(std::string_view name) {
    constexpr std::size_t kLongest = 80;
    std::string shown;
    for (const char c : name.substr(0, kLongest)) {
        const auto u = static_cast<unsigned char>(c);
        shown += u < 0x20 || u == 0x7f ? '?' : c;
    }
    if (name.size() > kLongest) shown += "...";
    return shown;
}

struct Named {
    std::string asset;
    PictureKind kind = PictureKind::Svg;
};

// The asset an entry's name gives, or why that name is refused. The bundle is flat: any path
// (a folder, a way up, a root or a drive) is refused rather than cleaned up, so no name can
// ever point outside it, whoever later uses it.
std::string refusal(std::string_view name, Named& named) {
    if (name.empty()) return "its name is empty";
    if (std::any_of(name.begin(), name.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7f;
        }))
        return "its name has a control character";
    if (name.front() == '/' || name.front() == '\\' || name.find(':') != std::string_view::npos)
        return "its name is an absolute path";
    if (name.find("..") != std::string_view::npos) return "its name has \"..\"";
    if (name.find_first_of("/\\") != std::string_view::npos) return "its name has a folder";
    if (name.ends_with(".png"))
        named.kind = PictureKind::Png;
    else if (name.ends_with(".svg"))
        named.kind = PictureKind::Svg;
    else
        return "its name ends neither in .png nor in .svg";
    named.asset = std::string(name.substr(0, name.size() - 4));
    if (named.asset.empty()) return "its asset name is empty";
    return {};
}

} // namespace

std::unique_ptr<AssetBundle> AssetBundle::unpack(std::string_view data, std::string* error, PictureLibrary& library) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &zipError);
    zip_t* opened = source ? zip_open_from_source(source, ZIP_RDONLY, &zipError) : nullptr;
    if (!opened) {
        const std::string why = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        if (source) zip_source_free(source);
        return failed(error, "not a zip archive, or a damaged one (" + why + ")");
    }
    zip_error_fini(&zipError);
    const std::unique_ptr<zip_t, ArchiveCloser> archive(opened); // owns the source now

    const zip_int64_t count = zip_get_num_entries(opened, 0);
    if (count < 0 || static_cast<zip_uint64_t>(count) > kMaxEntries)
        return failed(error, "the bundle has " + std::to_string(count) + " entries (at most " +
                                 std::to_string(kMaxEntries) + ")");

    std::unique_ptr<AssetBundle> bundle(new AssetBundle(library));
    std::size_t total = 0; // bytes inflated so far, over all entries
    std::size_t refused = 0;
    // What the bundle's pictures cost to draw, counted before any is decoded: the PNGs' pixels
    // as their headers say, the SVGs' bytes outside comments. A picture past either is left out, and all those
    // are logged in one line.
    struct Budget {
        std::uint64_t left;
        const char* what;
        std::size_t over = 0; // pictures left out for it
        std::string first;    // the first of them
    } pixels{kMaxBundlePixels, "PNG pictures would pass 64 million pixels", 0, {}},
        svgBytes{kMaxBundleSvgBytes, "SVG pictures would pass 2 MiB", 0, {}};
    const auto began = std::chrono::steady_clock::now();
    std::string chunk(kReadChunk, '\0');
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(opened, index, 0, &st) != 0) {
            bundle->note(LogLevel::Warning, "Icon bundle: left out entry " + std::to_string(index) + ": " +
                                                zip_error_strerror(zip_get_error(opened)));
            ++refused;
            continue;
        }
        const std::string_view name = (st.valid & ZIP_STAT_NAME) && st.name ? st.name : "";
        auto leaveOut = [&](const std::string& why) {
            bundle->note(LogLevel::Warning, "Icon bundle: left out '" + printable(name) + "': " + why);
            ++refused;
        };
        // Past the bundle's limit nothing more is read: this entry and the rest are left out.
        auto stopHere = [&] {
            const zip_uint64_t left = static_cast<zip_uint64_t>(count) - index;
            bundle->note(LogLevel::Warning, "Icon bundle: stopped at '" + printable(name) +
                                                "': the bundle unpacks to more than " + mib(kMaxBundleBytes) +
                                                "; left out it and the " + std::to_string(left - 1) +
                                                " entries after it");
            refused += left;
        };

        if (std::chrono::steady_clock::now() - began > kCheckTime) {
            const zip_uint64_t left = static_cast<zip_uint64_t>(count) - index;
            bundle->note(LogLevel::Warning, "Icon bundle: stopped at '" + printable(name) +
                                                "': checking the bundle took more than " +
                                                std::to_string(kCheckTime.count()) + " ms; left out it and the " +
                                                std::to_string(left - 1) + " entries after it");
            refused += left;
            break;
        }

        Named named;
        if (const std::string why = refusal(name, named); !why.empty()) {
            leaveOut(why);
            continue;
        }
        if (bundle->entries_.contains(named.asset)) {
            leaveOut("a second picture for asset '" + printable(named.asset) + "'");
            continue;
        }
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
            leaveOut("it is encrypted");
            continue;
        }
        const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
        if (sized && st.size > kMaxEntryBytes) {
            leaveOut("it declares " + std::to_string(st.size) + " bytes unpacked (at most " + mib(kMaxEntryBytes) +
                     ")");
            continue;
        }
        if (sized && st.size > kMaxBundleBytes - total) {
            stopHere();
            break;
        }

        const std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(opened, index, 0));
        if (!file) {
            leaveOut(std::string("it cannot be opened (") + zip_error_strerror(zip_get_error(opened)) + ")");
            continue;
        }
        // The declared size is not trusted: the bytes are counted as they come, and no more than
        // one past either limit is ever asked for.
        std::string bytes;
        bool unreadable = false, tooLarge = false, bundleFull = false;
        for (;;) {
            const std::size_t want =
                std::min({kReadChunk, kMaxEntryBytes + 1 - bytes.size(), kMaxBundleBytes + 1 - total});
            const zip_int64_t got = zip_fread(file.get(), chunk.data(), want);
            if (got < 0) {
                unreadable = true;
                break;
            }
            if (got == 0) break;
            bytes.append(chunk.data(), static_cast<std::size_t>(got));
            total += static_cast<std::size_t>(got);
            if (total > kMaxBundleBytes) {
                bundleFull = true;
                break;
            }
            if (bytes.size() > kMaxEntryBytes) {
                tooLarge = true;
                break;
            }
        }
        if (bundleFull) {
            stopHere();
            break;
        }
        if (tooLarge) {
            leaveOut("it unpacks to more than " + mib(kMaxEntryBytes));
            continue;
        }
        if (unreadable) {
            leaveOut(std::string("it cannot be read (") + zip_error_strerror(zip_file_get_error(file.get())) + ")");
            continue;
        }

        // Only a picture whose header is sane counts (any other is refused cheaply when checked).
        std::uint64_t cost = picture_header::svgSize(bytes) ? picture_header::svgWeight(bytes).bytes : 0;
        Budget* budget = &svgBytes;
        if (named.kind == PictureKind::Png) {
            const auto size = picture_header::pngSize(bytes);
            const bool sane = size && size->first <= static_cast<std::uint32_t>(kMaxPictureSide) &&
                              size->second <= static_cast<std::uint32_t>(kMaxPictureSide);
            cost = sane ? std::uint64_t{size->first} * size->second : 0;
            budget = &pixels;
        }
        if (cost > budget->left) {
            if (budget->over++ == 0) budget->first = printable(name);
            ++refused;
            continue;
        }
        budget->left -= cost;
        std::string why, fitted;
        const auto shape = checkPicture(named.kind, bytes, &why, kKeptPngSide, fitted);
        if (!shape) {
            leaveOut(why);
            continue;
        }
        if (!fitted.empty()) bytes = std::move(fitted);
        Entry entry;
        entry.picture = std::make_shared<const PictureData>(PictureData{named.kind, std::move(bytes)});
        entry.aspect = static_cast<float>(shape->height) / static_cast<float>(shape->width);
        bundle->entries_.emplace(std::move(named.asset), std::move(entry));
    }
    for (const Budget* b : {&pixels, &svgBytes})
        if (b->over > 0)
            bundle->note(LogLevel::Warning, "Icon bundle: left out " + std::to_string(b->over) +
                                                " pictures (the first '" + b->first + "'): with them the bundle's " +
                                                b->what);
    bundle->note(LogLevel::Info, "Icon bundle: " + std::to_string(bundle->entries_.size()) + " pictures, " +
                                     std::to_string(refused) + " entries left out");
    return bundle;
}

} // namespace eng
