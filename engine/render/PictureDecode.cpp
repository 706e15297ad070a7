// Pictures held in memory, decoded with SDL_image: part of the media module.
#include "engine/render/PictureDecode.h"

#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <system_error>
#include <utility>

namespace eng {

namespace {

// An SVG's shape is read from a rasterisation this large on its longer side.
constexpr int kShapeSide = 256;
// The side an SVG is rasterised at to check that it decodes.
constexpr int kCheckSide = 16;
// The largest picture made for drawing, on either side: the largest texture renderers take.
constexpr int kMaxDrawnSide = 8192;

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

std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The size a PNG's header gives, checked before decoding: a few bytes can claim a picture of
// gigabytes, which the decoder would allocate before reading a single row.
bool pngHeaderSane(std::string_view bytes, std::string* why) {
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 24 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) {
        say(why, "not a PNG");
        return false;
    }
    const std::uint32_t w = bigEndian32(p + 16), h = bigEndian32(p + 20);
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

// The number an SVG length starts with ("12", "1.5e2px"), or 0 when it is a percentage, which
// the root's width and height cannot be measured against.
double lengthOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() ||
        std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end)).starts_with('%'))
        return 0;
    return value;
}

// The size the root element says, when the rasteriser can use it: positive width and height,
// or a view box of a positive size for those it lacks. The rasteriser leaks the picture it
// parsed when that size comes out nothing, so such a picture is refused before it sees it.
std::optional<std::pair<double, double>> svgSize(std::string_view svg) {
    const std::size_t start = svg.substr(0, 4096).find("<svg");
    const std::size_t end = start == svg.npos ? svg.npos : svg.find('>', start);
    if (end == svg.npos) return std::nullopt;
    const std::string tag(svg.substr(start, end - start));
    static const std::regex attribute(R"re(\s(width|height|viewBox)\s*=\s*("([^"]*)"|'([^']*)'))re");
    double width = 0, height = 0, boxWidth = 0, boxHeight = 0;
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        const std::string value = (*it)[3].matched ? (*it)[3].str() : (*it)[4].str();
        if (name == "width") width = lengthOf(value);
        if (name == "height") height = lengthOf(value);
        if (name == "viewBox") {
            std::string numbers = value;
            std::replace(numbers.begin(), numbers.end(), ',', ' ');
            std::istringstream in(numbers);
            in.imbue(std::locale::classic());
            double x = 0, y = 0;
            if (!(in >> x >> y >> boxWidth >> boxHeight)) boxWidth = boxHeight = 0;
        }
    }
    const double w = width > 0 ? width : boxWidth, h = height > 0 ? height : boxHeight;
    if (width < 0 || height < 0 || !(w > 0) || !(h > 0)) return std::nullopt;
    return std::pair{w, h};
}

bool svgSaysItsSize(std::string_view svg) { return svgSize(svg).has_value(); }

// The SVG rasterised to fit width x height, keeping its aspect.
SDL_Surface* loadSvg(std::string_view bytes, int width, int height, std::string* why) {
    SDL_RWops* rw = streamOf(bytes);
    // Checked first: the rasteriser leaks a little on text that is no SVG at all.
    const bool svg = rw && IMG_isSVG(rw);
    const bool sized = svg && svgSaysItsSize(bytes);
    SDL_Surface* surface = sized ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!svg)
        say(why, "not an SVG");
    else if (!sized)
        say(why, "the SVG does not say its size");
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

} // namespace

std::optional<PictureShape> checkPictureWithSdl(PictureKind kind, std::string_view bytes, std::string* why) {
    // An SVG is only rasterised small to see that it decodes (a bundle's worth at full size
    // would hold up the frame that loads it); its shape is what its root says, fitted as the
    // rasteriser fits it.
    SDL_Surface* surface = kind == PictureKind::Png ? loadPng(bytes, why) : loadSvg(bytes, kCheckSide, kCheckSide, why);
    if (!surface) return std::nullopt;
    PictureShape shape{surface->w, surface->h};
    SDL_FreeSurface(surface);
    if (kind == PictureKind::Svg) {
        const auto [w, h] = *svgSize(bytes);
        const double scale = kShapeSide / std::max(w, h);
        shape = {static_cast<int>(std::ceil(w * scale - 1e-9)), static_cast<int>(std::ceil(h * scale - 1e-9))};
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
