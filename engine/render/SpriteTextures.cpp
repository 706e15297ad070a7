#include "engine/render/SpriteTextures.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <tuple>
#include <fstream>
#include <iterator>
#include <limits>
#include <cmath>
#include <locale>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <utility>

#include "engine/core/Log.h"

namespace eng {

namespace {

// A size that has held this many frames is drawn from a picture made at exactly that size.
constexpr std::uint64_t kSteadyFrames = 30;
// Textures not drawn for this many frames are freed.
constexpr std::uint64_t kUnusedFrames = 120;
// Sizes kept per sprite at most; the least recently drawn goes first.
constexpr std::size_t kSizesPerSprite = 6;

// A picture made for (w, h) serves a drawn size no larger, and at most about twice smaller:
// shrinking further than that wastes memory and loses detail to the filter.
bool serves(int w, int h, int width, int height) {
    return w >= width && h >= height && w <= 2 * width + 8 && h <= 2 * height + 8;
}

// Pictures at least this large are rasterised in bands of at least this many rows.
constexpr long kBandedArea = 512L * 512L;
constexpr int kBandRows = 64;
// Threads that rasterise at once: more gain little, and each holds memory of its own.
constexpr unsigned kMaxThreads = 4;
// Pictures made ahead of their drawing at once.
constexpr std::size_t kMaxAhead = 2;

struct ViewBox {
    double x, y, w, h;
};

// The root element's opening tag: where it starts and its length.
std::pair<std::size_t, std::size_t> rootTag(const std::string& svg) {
    const std::size_t start = svg.find("<svg");
    const std::size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos) return {std::string::npos, 0};
    return {start, end - start};
}

// The root's viewBox, when it has one of four numbers with a size.
std::optional<ViewBox> viewBoxOf(const std::string& svg) {
    const auto [start, length] = rootTag(svg);
    if (start == std::string::npos) return std::nullopt;
    static const std::regex attribute(R"re(\sviewBox\s*=\s*"([^"]*)")re");
    std::smatch m;
    const std::string tag = svg.substr(start, length);
    if (!std::regex_search(tag, m, attribute)) return std::nullopt;
    std::istringstream numbers(std::regex_replace(m[1].str(), std::regex(","), " "));
    ViewBox box{};
    if (!(numbers >> box.x >> box.y >> box.w >> box.h) || !(box.w > 0 && box.h > 0)) return std::nullopt;
    return box;
}

// The rows [fromRow, fromRow + rows) of the picture drawn at width x height pixels, as an SVG
// of exactly width x rows pixels (its own scale is then exactly 1, so no edge comes out cut
// by rounding). A picture of another shape is stretched: it is drawn stretched anyway, and so
// is rasterised at the size it is drawn and copied pixel for pixel.
std::string placed(const std::string& svg, const ViewBox& box, int width, int rows, int height, int fromRow) {
    const auto [start, length] = rootTag(svg);
    const std::size_t close = svg.rfind("</svg>");
    if (start == std::string::npos || close == std::string::npos || close < start + length) return svg;
    static const std::regex size(R"re(\s(width|height|viewBox|preserveAspectRatio)\s*=\s*"[^"]*")re");
    std::ostringstream root;
    root.imbue(std::locale::classic());
    root.precision(12);
    root << "<svg width=\"" << width << "\" height=\"" << rows << "\" viewBox=\"0 0 " << width << ' ' << rows << '"'
         << std::regex_replace(svg.substr(start + 4, length - 4), size, "") << "><g transform=\"translate(0 "
         << -fromRow << ") scale(" << width / box.w << ' ' << height / box.h << ") translate(" << -box.x << ' '
         << -box.y << ")\">";
    return svg.substr(0, start) + root.str() + svg.substr(start + length + 1, close - start - length - 1) + "</g>" +
           svg.substr(close);
}

// The whole picture as an SVG of exactly width x height pixels (see placed).
std::string fittedTo(const std::string& svg, int width, int height) {
    const auto box = viewBoxOf(svg);
    if (!box || width <= 0 || height <= 0) return svg;
    return placed(svg, *box, width, height, height, 0);
}

// Whether every pixel of a 32-bit picture is fully opaque.
bool opaque(SDL_Surface& surface) {
    const Uint32 mask = surface.format->Amask;
    if (surface.format->BytesPerPixel != 4 || mask == 0) return mask == 0;
    if (SDL_LockSurface(&surface) != 0) return false;
    bool solid = true;
    for (int y = 0; y < surface.h && solid; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x)
            if ((row[x] & mask) != mask) {
                solid = false;
                break;
            }
    }
    SDL_UnlockSurface(&surface);
    return solid;
}

} // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer, std::filesystem::path spriteDir)
    : renderer_(renderer), dir_(std::move(spriteDir)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        if (info.max_texture_width > 0) maxSize_ = std::min(maxSize_, info.max_texture_width);
        if (info.max_texture_height > 0) maxSize_ = std::min(maxSize_, info.max_texture_height);
    }
}

SpriteTextures::~SpriteTextures() {
    for (Ahead& a : ahead_)
        if (SDL_Surface* surface = a.surface.get()) SDL_FreeSurface(surface);
    for (auto& [name, p] : pictures_)
        for (Made& m : p.sizes) SDL_DestroyTexture(m.texture);
}

int SpriteTextures::bucket(int pixels) {
    if (pixels <= 64) return std::max(8, (pixels + 7) / 8 * 8);
    int power = 64;
    while (power * 2 < pixels) power *= 2;
    const int step = power / 8;
    return (pixels + step - 1) / step * step;
}

SpriteTextures::Picture& SpriteTextures::picture(const std::string& name) {
    auto [it, added] = pictures_.try_emplace(name);
    Picture& p = it->second;
    if (!added) return p;
    const std::filesystem::path file = dir_ / (name + ".svg");
    std::ifstream in(file, std::ios::binary);
    if (in) p.svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (p.svg.empty()) {
        p.missing = true;
        Log::warning("Sprite '" + name + "' has no picture at " + file.string() + "; drawing a placeholder");
        return p;
    }
    // Checked up front: the rasteriser leaks a little on text that is no SVG at all.
    SDL_RWops* rw = SDL_RWFromConstMem(p.svg.data(), static_cast<int>(p.svg.size()));
    const bool svg = rw && IMG_isSVG(rw);
    if (rw) SDL_RWclose(rw);
    if (!svg) {
        p.missing = true;
        p.svg.clear();
        Log::warning("Sprite '" + name + "': " + file.string() + " is not an SVG; drawing a placeholder");
    }
    return p;
}

SDL_Surface* SpriteTextures::rasterise(const std::string& svg, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surface;
}

SDL_Texture* SpriteTextures::make(Picture& p, const std::string& name, int width, int height) {
    if (SDL_Texture* ready = takePrefetched(p, name, width, height)) return ready;
    if (p.missing) return nullptr;
    if (gathering_) {
        const bool known = std::any_of(gathered_.begin(), gathered_.end(), [&](const Wanted& w) {
            return w.name == name && w.width == width && w.height == height;
        });
        if (!known) gathered_.push_back({name, width, height});
        return nullptr;
    }
    return adopt(p, name, width, height, rasterise(fittedTo(p.svg, width, height), width, height));
}

void SpriteTextures::makeGathered() {
    gathering_ = false;
    std::vector<Wanted> wanted = std::move(gathered_);
    gathered_.clear();

    // One job a picture; a large one is cut into bands of rows, each a job of its own, so a
    // full-screen picture does not keep the others waiting.
    struct Job {
        std::size_t wanted;
        std::string text; // the SVG to rasterise: the whole picture, or a band of its rows
        bool band = false;
        int row0 = 0, rows = 0; // the rows rasterised
        int skip = 0, keep = 0;  // of those, the ones the band gives the picture
        SDL_Surface* surface = nullptr;
    };
    const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Wanted& w = wanted[i];
        const std::string& svg = pictures_.at(w.name).svg;
        const auto box = viewBoxOf(svg);
        const int bands = std::min<int>(static_cast<int>(cores), w.height / kBandRows);
        if (bands < 2 || !box || static_cast<long>(w.width) * w.height < kBandedArea) {
            jobs.push_back({i, fittedTo(svg, w.width, w.height), false, 0, w.height, 0, w.height});
            continue;
        }
        for (int b = 0; b < bands; ++b) {
            const int row0 = b * w.height / bands, row1 = (b + 1) * w.height / bands;
            // A row more on either side: a band's own edge rows are cut where the view box
            // is not a whole number of rows, and would come out faintly see-through.
            const int from = std::max(0, row0 - 1), to = std::min(w.height, row1 + 1);
            jobs.push_back({i, placed(svg, *box, w.width, to - from, w.height, from), true, from, to - from,
                            row0 - from, row1 - row0});
        }
    }

    // The largest first, so the longest jobs do not start last.
    std::vector<std::size_t> order(jobs.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    auto area = [&](const Job& j) { return static_cast<long>(wanted[j.wanted].width) * j.rows; };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return area(jobs[a]) > area(jobs[b]); });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++) {
            Job& j = jobs[order[k]];
            const Wanted& w = wanted[j.wanted];
            j.surface = rasterise(j.text, w.width, j.rows);
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min(cores, jobs.size()); ++t) helpers.emplace_back(work);
    work();
    for (auto& h : helpers) h.join();

    for (std::size_t i = 0, k = 0; i < wanted.size(); ++i) {
        const Wanted& w = wanted[i];
        Picture& p = pictures_.at(w.name);
        SDL_Surface* whole = nullptr;
        bool complete = true;
        for (; k < jobs.size() && jobs[k].wanted == i; ++k) {
            Job& j = jobs[k];
            if (!j.band) {
                whole = j.surface;
                continue;
            }
            if (!whole && j.surface)
                whole = SDL_CreateRGBSurfaceWithFormat(0, w.width, w.height, 32, j.surface->format->format);
            complete = complete && j.surface && whole;
            if (j.surface && whole) {
                SDL_SetSurfaceBlendMode(j.surface, SDL_BLENDMODE_NONE);
                SDL_Rect from{0, j.skip, j.surface->w, std::min(j.keep, j.surface->h - j.skip)};
                SDL_Rect at{0, j.row0 + j.skip, from.w, from.h};
                SDL_BlitSurface(j.surface, &from, whole, &at);
            }
            if (j.surface) SDL_FreeSurface(j.surface);
        }
        if (!complete) {
            // A band that failed: the whole picture the plain way, which says why if it fails.
            if (whole) SDL_FreeSurface(whole);
            whole = rasterise(fittedTo(p.svg, w.width, w.height), w.width, w.height);
        }
        adopt(p, w.name, w.width, w.height, whole);
    }
}

SDL_Texture* SpriteTextures::adopt(Picture& p, const std::string& name, int width, int height, SDL_Surface* surface) {
    ++rasterisations_;
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    const bool solid = surface && opaque(*surface);
    if (surface) SDL_FreeSurface(surface);
    if (!texture) {
        // An unreadable file stays a placeholder; a texture that failed for its size alone
        // (out of memory) is tried again next frame.
        if (!surface) {
            p.missing = true;
            p.svg.clear();
            Log::warning("Sprite '" + name + "' could not be read (" + IMG_GetError() + "); drawing a placeholder");
        }
        return nullptr;
    }
    // A picture with no see-through pixel (a background) is copied, not blended: far cheaper
    // on the software renderer. Drawing it faded blends it all the same (SdlRenderer::copy).
    SDL_SetTextureBlendMode(texture, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    if (p.sizes.size() >= kSizesPerSprite) {
        auto oldest = std::min_element(p.sizes.begin(), p.sizes.end(),
                                       [](const Made& a, const Made& b) { return a.lastUsed < b.lastUsed; });
        SDL_DestroyTexture(oldest->texture);
        p.sizes.erase(oldest);
    }
    p.sizes.push_back({texture, width, height, frame_});
    return texture;
}

std::pair<int, int> SpriteTextures::limited(int width, int height) const {
    // Within the largest texture the renderer takes, keeping the aspect.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > maxSize_ || height > maxSize_) {
        const double shrink = static_cast<double>(maxSize_) / std::max(width, height);
        width = std::clamp(static_cast<int>(width * shrink), 1, maxSize_);
        height = std::clamp(static_cast<int>(height * shrink), 1, maxSize_);
    }
    return {width, height};
}

void SpriteTextures::prefetch(const std::string& name, int width, int height) {
    Picture& p = picture(name);
    if (p.missing) return;
    std::tie(width, height) = limited(width, height);
    for (Made& m : p.sizes)
        if (m.width == width && m.height == height) {
            m.lastUsed = frame_;
            return;
        }
    for (const Ahead& a : ahead_)
        if (a.name == name && a.width == width && a.height == height) return;
    if (ahead_.size() >= kMaxAhead) return;
    ahead_.push_back({name, width, height,
                      std::async(std::launch::async, [svg = fittedTo(p.svg, width, height), width, height] {
                          return rasterise(svg, width, height);
                      })});
}

void SpriteTextures::adoptPrefetched() {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        if (it->surface.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        Ahead a = std::move(*it);
        it = ahead_.erase(it);
        Picture& p = picture(a.name);
        if (!p.missing) adopt(p, a.name, a.width, a.height, a.surface.get());
        else if (SDL_Surface* surface = a.surface.get()) SDL_FreeSurface(surface);
    }
}

SDL_Texture* SpriteTextures::takePrefetched(Picture& p, const std::string& name, int width, int height) {
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
        if (it->name != name || it->width != width || it->height != height) continue;
        Ahead a = std::move(*it);
        ahead_.erase(it);
        return adopt(p, name, width, height, a.surface.get());
    }
    return nullptr;
}

SDL_Texture* SpriteTextures::get(const std::string& name, int width, int height) {
    Picture& p = picture(name);
    if (p.missing) return nullptr;

    std::tie(width, height) = limited(width, height);

    if (width != p.lastWidth || height != p.lastHeight) {
        p.lastWidth = width;
        p.lastHeight = height;
        p.sizeSince = frame_;
    }

    Made* best = nullptr;
    long bestArea = std::numeric_limits<long>::max();
    for (Made& m : p.sizes) {
        if (m.width == width && m.height == height) {
            best = &m;
            break;
        }
        const long area = static_cast<long>(m.width) * m.height;
        if (serves(m.width, m.height, width, height) && area < bestArea) {
            best = &m;
            bestArea = area;
        }
    }
    const bool exact = best && best->width == width && best->height == height;
    const bool steady = frame_ - p.sizeSince >= kSteadyFrames;
    if (!exact && (p.sizes.empty() || steady)) return make(p, name, width, height);
    if (best) {
        best->lastUsed = frame_;
        return best->texture;
    }
    return make(p, name, std::min(bucket(width), maxSize_), std::min(bucket(height), maxSize_));
}

void SpriteTextures::endFrame(bool counted) {
    if (!counted) return;
    for (auto& [name, p] : pictures_) {
        std::erase_if(p.sizes, [this](const Made& m) {
            if (frame_ - m.lastUsed < kUnusedFrames) return false;
            SDL_DestroyTexture(m.texture);
            return true;
        });
    }
    ++frame_;
}

} // namespace eng
