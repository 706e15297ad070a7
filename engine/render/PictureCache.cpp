// SPDX-License-Identifier: MIT
#include "engine/render/PictureCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/store/CacheFile.h"

namespace eng {

namespace {

// Stores rasterised pictures as files of a fixed header followed by tightly packed RGBA rows. A
// picture passes from keep(), which builds the whole file in memory, through the waiting list to
// writeOne(), which makes room and writes it; load() finds it only after that. The list is the one
// thing the threads change together, and the mutex guards it. load() reads just the folder path,
// set at construction, and so takes no lock. The destructor drains the list, so no other thread
// may still use the cache by then.
constexpr char kMagic[8] = {'A', 'R', 'C', 'H', 'P', 'I', 'C', '1'};

// Written and read as raw memory: 8 + 4 + 4 + 8 + 8 = 32 bytes, with no padding, in the machine's
// byte order. A change of layout needs a new kMagic, so that older files are turned down.
struct Header {
    char magic[8];
    std::uint32_t width, height;
    std::uint64_t svgHash, pixelHash;
};

std::uint64_t hashOf(const char* data, std::size_t size) {
    // FNV-1a over 8-byte words (and the last bytes one by one): fast enough for megabytes.
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, since the data need not be aligned for
        // 8-byte access. For 20 bytes this loop takes two words and the next one the last four
        // bytes.
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return h;
}

std::uint64_t hashOf(const std::string& s) { return hashOf(s.data(), s.size()); }

} // namespace

PictureCache::PictureCache(std::filesystem::path folder, std::uintmax_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

PictureCache::~PictureCache() {
    while (writeOne()) {
    }
}

std::filesystem::path PictureCache::fileFor(const std::string& svg, int width, int height) const {
    char name[64];
    // The longest name is 16 hex digits, two numbers of up to 10 digits and 6 other characters, 42
    // in all, so it fits in the buffer.
    std::snprintf(name, sizeof name, "%016llx-%dx%d.pic", static_cast<unsigned long long>(hashOf(svg)), width, height);
    return folder_ / name;
}

SDL_Surface* PictureCache::load(const std::string& svg, int width, int height) const {
    if (folder_.empty() || width <= 0 || height <= 0) return nullptr;
    const std::filesystem::path file = fileFor(svg, width, height);
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    Header header{};
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // The pitch must equal the packed row, because the pixels are read below in a single block.
    // The order of the tests matters: the header's fields are compared only once it was read in
    // full.
    bool sound = picture && !SDL_MUSTLOCK(picture) && picture->pitch == width * 4 &&
                 in.read(reinterpret_cast<char*>(&header), sizeof header) &&
                 std::memcmp(header.magic, kMagic, sizeof kMagic) == 0 &&
                 header.width == static_cast<std::uint32_t>(width) &&
                 header.height == static_cast<std::uint32_t>(height) && header.svgHash == hashOf(svg);
    sound = sound && in.read(static_cast<char*>(picture->pixels), static_cast<std::streamsize>(pixels)) &&
            in.peek() == std::char_traits<char>::eof() &&
            hashOf(static_cast<const char*>(picture->pixels), pixels) == header.pixelHash;
    if (sound) return picture;
    if (picture) SDL_FreeSurface(picture);
    // Torn, damaged or of another making: it goes, and the picture is made again.
    in.close();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return nullptr;
}

void PictureCache::keep(const std::string& svg, const SDL_Surface& picture) {
    if (folder_.empty() || picture.format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(&picture)) return;
    const std::size_t row = static_cast<std::size_t>(picture.w) * 4;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.width = static_cast<std::uint32_t>(picture.w);
    header.height = static_cast<std::uint32_t>(picture.h);
    header.svgHash = hashOf(svg);
    std::string bytes(sizeof header + row * static_cast<std::size_t>(picture.h), '\0');
    // Copied row by row, since a surface may pad its rows: the source steps by pitch, the file by
    // width * 4.
    for (int y = 0; y < picture.h; ++y)
        std::memcpy(bytes.data() + sizeof header + row * static_cast<std::size_t>(y),
                    static_cast<const char*>(picture.pixels) + static_cast<std::ptrdiff_t>(y) * picture.pitch, row);
    header.pixelHash = hashOf(bytes.data() + sizeof header, bytes.size() - sizeof header);
    // The header goes in last, because pixelHash is taken from the pixels already packed behind
    // it.
    std::memcpy(bytes.data(), &header, sizeof header);
    Waiting w{fileFor(svg, picture.w, picture.h), std::move(bytes)};
    const std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(w));
}

bool PictureCache::writeOne() {
    Waiting w;
    {
        // The lock covers only taking an entry off the list, so keep() on another thread never
        // waits for the disk.
        const std::lock_guard lock(mutex_);
        if (waiting_.empty()) return false;
        w = std::move(waiting_.back());
        waiting_.pop_back();
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    makeRoom(w.bytes.size());
    // A cache needs no sync: a file lost to a crash is made again.
    std::string error;
    replaceFile(w.file, w.bytes, error, false);
    // True even if the write failed: the entry is already off the list, so the destructor's loop
    // comes to an end.
    return true;
}

void PictureCache::makeRoom(std::uintmax_t needed) const {
    struct Kept {
        std::filesystem::path file;
        std::uintmax_t size;
        std::filesystem::file_time_type written;
    };
    std::vector<Kept> kept;
    std::uintmax_t total = 0;
    std::error_code ec;
    // Every regular file here counts and can be removed, whatever its name, so the folder must be
    // the cache's own.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        std::error_code e;
        if (!entry.is_regular_file(e)) continue;
        const std::uintmax_t size = entry.file_size(e);
        if (e) continue;
        kept.push_back({entry.path(), size, entry.last_write_time(e)});
        total += size;
    }
    if (total + needed <= maxBytes_) return;
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
    for (const Kept& k : kept) {
        if (total + needed <= maxBytes_) break;
        std::error_code e;
        // Only a file really removed lowers the total. With a cap of 64 MB, 60 MB kept and 8 MB
        // needed, files go until at most 56 MB remain.
        if (std::filesystem::remove(k.file, e)) total -= k.size;
    }
}

} // namespace eng
