// SPDX-License-Identifier: MIT
// Pictures held in memory by name: ones that come from a download (the promoted games' icons)
// rather than from assets/sprites. The renderer looks a sprite's name up here before it looks
// for assets/sprites/<name>.svg, and rasterises what it finds with decodePicture
// (PictureDecode.h, in the media module).
//
// Entries are immutable and shared: a reader keeps the picture it found even when the main
// thread replaces or removes the name meanwhile, so worker threads may read at any time.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

enum class PictureKind { Png, Svg };

std::string_view pictureKindName(PictureKind kind);

struct PictureData {
    PictureKind kind = PictureKind::Svg;
    std::string bytes{}; // the file as it was encoded
};

using PictureDataRef = std::shared_ptr<const PictureData>;

class PictureLibrary {
public:
    // The game's own library, the one the renderer reads.
    static PictureLibrary& shared();

    // Adds the picture under that name, replacing whatever had it.
    void add(std::string name, PictureDataRef picture);
    void add(std::string name, PictureKind kind, std::string bytes);
    // The picture of that name, or null.
    PictureDataRef find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    bool remove(std::string_view name);
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, PictureDataRef, std::less<>> pictures_;
};

// A picture's proportions in pixels: a PNG's own size; an SVG's as rasterised with its longer
// side 256 pixels (its aspect to within a pixel in 256).
struct PictureShape {
    int width = 0, height = 0;
};

// The largest PNG decoded, on either side; larger ones are refused before any pixel is made.
inline constexpr int kMaxPictureSide = 4096;

// Whether the bytes decode as a picture of that kind, and its shape. Cheap: a PNG is decoded
// at its own size (after its header says that size is sane), an SVG rasterised small. On
// failure `why` (when given) says what is wrong. Any thread. SDL_image does the decoding, in
// the media module, which the first check loads; without it no picture passes.
std::optional<PictureShape> checkPicture(PictureKind kind, std::string_view bytes, std::string* why = nullptr);
// The same, and a PNG longer than fitSide on a side comes back in `fitted` as a PNG shrunk to
// fit that side, its aspect kept (else `fitted` is left empty): decoded once here, so drawing
// it later never decodes the large one.
std::optional<PictureShape> checkPicture(PictureKind kind, std::string_view bytes, std::string* why, int fitSide,
                                         std::string& fitted);
std::optional<PictureShape> checkPicture(const PictureData& picture, std::string* why = nullptr);

} // namespace eng
