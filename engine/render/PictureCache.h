// SPDX-License-Identifier: MIT
// Pictures rasterised at earlier starts, kept in the cache folder (XDG_CACHE_HOME/archery/
// pictures) so that the next start at the same window size draws its first frame without
// rasterising again. A file is named by its SVG's content and the size, and holds the pixels
// with a checksum: a picture whose SVG changed is simply not found, a damaged file is removed
// and made again. Writes wait until the game asks for them (after the first frame), go
// through a temporary file and a rename, and keep the folder under a cap, oldest out first.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class PictureCache {
public:
    static constexpr std::uintmax_t kMaxBytes = 64u << 20;

    // An empty folder keeps nothing; the folder holds at most maxBytes of pictures.
    explicit PictureCache(std::filesystem::path folder, std::uintmax_t maxBytes = kMaxBytes);
    ~PictureCache(); // writes what is still waiting
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture made from `svg` at width x height at an earlier start (RGBA32, owned by the
    // caller), or null. Any thread.
    SDL_Surface* load(const std::string& svg, int width, int height) const;
    // Keeps a copy of a picture just rasterised from `svg`, to be written later. Any thread.
    void keep(const std::string& svg, const SDL_Surface& picture);
    // Writes one kept picture; false when none was waiting.
    bool writeOne();

    // The file a picture of `svg` at that size is kept in.
    std::filesystem::path fileFor(const std::string& svg, int width, int height) const;

private:
    struct Waiting {
        std::filesystem::path file;
        std::string bytes; // the whole file
    };
    void makeRoom(std::uintmax_t needed) const;

    std::filesystem::path folder_;
    std::uintmax_t maxBytes_;
    std::mutex mutex_;
    std::vector<Waiting> waiting_;
};

} // namespace eng
