// SPDX-License-Identifier: MIT
// Pictures held in memory, decoded with SDL_image: part of the media module.
#include "engine/render/PictureDecode.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/render/PictureHeader.h"

namespace eng {

namespace {

// An SVG's shape is read from a rasterisation this large on its longer side.
constexpr int kShapeSide = 256;
// The side an SVG is rasterised at to check that it decodes.
constexpr int kCheckSide = 16;
// The largest picture made for drawing, on either side: the largest texture renderers take.
constexpr int kMaxDrawnSide = 8192;
// The most elements an SVG checked here may have outside its comments: the rasteriser's time
// grows faster than their number (100,000 gradient stops take over a second, again at every
// drawing), and an icon needs far fewer.
constexpr std::size_t kMaxSvgElements = 4096;
// The most bytes outside its comments: parsing and rasterising take time along them (2 MB of
// one path, 70 ms), again at every drawing.
constexpr std::size_t kMaxSvgBytes = std::size_t{512} << 10;

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// A read-only stream over the bytes, or null when they are too many for SDL.
SDL_RWops* streamOf(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

// SDL_image keeps a note of the decoders it has set up, which each load reads and writes;
// setting PNG up once, before any worker decodes, leaves those loads only reading it.
void readyPng() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG); });
}

// The size a PNG's header gives, checked before decoding: a few bytes can claim a picture of
// gigabytes, which the decoder would allocate before reading a single row.
bool pngHeaderSane(std::string_view bytes, std::string* why) {
    const auto size = picture_header::pngSize(bytes);
    if (!size) {
        say(why, "not a PNG");
        return false;
    }
    const auto [w, h] = *size;
    if (w == 0 || h == 0 || w > static_cast<std::uint32_t>(kMaxPictureSide) ||
        h > static_cast<std::uint32_t>(kMaxPictureSide)) {
        say(why, "a PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels (at most " +
                     std::to_string(kMaxPictureSide) + " a side)");
        return false;
    }
    return true;
}

// The PNG at its own size, in whatever format the decoder chose.
SDL_Surface* loadPng(std::string_view bytes, std::string* why) {
    if (!pngHeaderSane(bytes, why)) return nullptr;
    readyPng();
    SDL_RWops* rw = streamOf(bytes);
    // Only PNG: the general loader would take any format it recognises, and some it guesses.
    SDL_Surface* surface = rw && IMG_isPNG(rw) ? IMG_LoadPNG_RW(rw) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!surface) say(why, std::string("the PNG does not decode (") + IMG_GetError() + ")");
    return surface;
}

bool svgSaysItsSize(std::string_view svg) { return picture_header::svgSize(svg).has_value(); }

// The SVG rasterised to fit width x height, keeping its aspect.
SDL_Surface* loadSvg(std::string_view bytes, int width, int height, std::string* why) {
    SDL_RWops* rw = streamOf(bytes);
    // Checked first: the rasteriser leaks a little on text that is no SVG at all.
    const bool svg = rw && IMG_isSVG(rw);
    const bool sized = svg && svgSaysItsSize(bytes);
    const picture_header::SvgWeight weight = sized ? picture_header::svgWeight(bytes) : picture_header::SvgWeight{};
    const bool small = sized && weight.bytes <= kMaxSvgBytes && weight.elements <= kMaxSvgElements;
    SDL_Surface* surface = small ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!svg)
        say(why, "not an SVG");
    else if (!sized)
        say(why, "the SVG does not say its size");
    else if (!small)
        say(why, "the SVG is over " + std::to_string(kMaxSvgBytes >> 10) + " KiB or has more than " +
                     std::to_string(kMaxSvgElements) + " elements");
    else if (!surface)
        say(why, std::string("the SVG does not decode (") + IMG_GetError() + ")");
    return surface;
}

// The surface as ARGB8888 of exactly width x height; takes the surface in any case.
SDL_Surface* toArgb(SDL_Surface* surface, int width, int height, std::string* why) {
    SDL_Surface* converted = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                 ? surface
                                 : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (converted != surface) SDL_FreeSurface(surface);
    if (!converted) {
        say(why, std::string("cannot convert the picture (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (converted->w == width && converted->h == height) return converted;
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (scaled && SDL_SoftStretchLinear(converted, nullptr, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        scaled = nullptr;
    }
    if (!scaled) say(why, std::string("cannot scale the picture (") + SDL_GetError() + ")");
    SDL_FreeSurface(converted);
    return scaled;
}

// The picture as a PNG of width x height, or false (with `why`); takes the surface in any case.
bool encodedPng(SDL_Surface* surface, int width, int height, std::string& png, std::string* why) {
    SDL_Surface* small = toArgb(surface, width, height, why);
    if (!small) return false;
    // Room for the pixels unpacked, the rows' filter bytes and the chunks around them.
    png.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 +
                   static_cast<std::size_t>(height) + 4096,
               '\0');
    SDL_RWops* out = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
    const bool saved = out && IMG_SavePNG_RW(small, out, 0) == 0;
    const Sint64 written = out ? SDL_RWtell(out) : 0;
    if (out) SDL_RWclose(out);
    SDL_FreeSurface(small);
    if (!saved || written <= 0) {
        png.clear();
        say(why, std::string("cannot shrink the PNG (") + IMG_GetError() + ")");
        return false;
    }
    png.resize(static_cast<std::size_t>(written));
    return true;
}

} // namespace

std::optional<PictureShape> checkPictureWithSdl(PictureKind kind, std::string_view bytes, std::string* why, int fitSide,
                                                std::string* fitted) {
    // An SVG is only rasterised small to see that it decodes (a bundle's worth at full size
    // would hold up the frame that loads it); its shape is what its root says, fitted as the
    // rasteriser fits it.
    SDL_Surface* surface = kind == PictureKind::Png ? loadPng(bytes, why) : loadSvg(bytes, kCheckSide, kCheckSide, why);
    if (!surface) return std::nullopt;
    PictureShape shape{surface->w, surface->h};
    if (fitted && fitSide > 0 && kind == PictureKind::Png && std::max(shape.width, shape.height) > fitSide) {
        const double scale = static_cast<double>(fitSide) / std::max(shape.width, shape.height);
        const int w = std::max(1, static_cast<int>(std::lround(shape.width * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(shape.height * scale)));
        if (!encodedPng(surface, w, h, *fitted, why)) return std::nullopt;
        return shape;
    }
    SDL_FreeSurface(surface);
    if (kind == PictureKind::Svg) {
        // Both sides are within picture_header's bounds, so each fraction of the longer side is
        // finite and in (0, 1]: the casts below stay within kShapeSide.
        const auto [w, h] = *picture_header::svgSize(bytes);
        const double longer = std::max(w, h);
        shape = {static_cast<int>(std::ceil(w / longer * kShapeSide - 1e-9)),
                 static_cast<int>(std::ceil(h / longer * kShapeSide - 1e-9))};
    }
    if (shape.width <= 0 || shape.height <= 0) {
        say(why, "the picture is empty");
        return std::nullopt;
    }
    return shape;
}

SDL_Surface* decodePicture(const PictureData& picture, int width, int height, std::string* why) {
    if (width <= 0 || height <= 0 || width > kMaxDrawnSide || height > kMaxDrawnSide) {
        say(why, "cannot draw a picture at " + std::to_string(width) + "x" + std::to_string(height) + " pixels");
        return nullptr;
    }
    SDL_Surface* surface =
        picture.kind == PictureKind::Png ? loadPng(picture.bytes, why) : loadSvg(picture.bytes, width, height, why);
    return surface ? toArgb(surface, width, height, why) : nullptr;
}

} // namespace eng
