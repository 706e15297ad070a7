// SPDX-License-Identifier: MIT
#include "engine/render/SpriteTextures.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/render/RasterPool.h"
#include "engine/render/SvgText.h"

namespace eng {

namespace {

// The same pixels seen in `native` order, for RGBA pictures the renderer wants as ARGB8888:
// red and blue swapped in place and a surface over them (freed before `surface`). Null where
// another conversion is needed.
SDL_Surface* inNativeOrder(SDL_Surface& surface, Uint32 native) {
    if (surface.format->format != SDL_PIXELFORMAT_ABGR8888 || native != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    if (SDL_MUSTLOCK(&surface)) return nullptr;
    SDL_Surface* view =
        SDL_CreateRGBSurfaceWithFormatFrom(surface.pixels, surface.w, surface.h, 32, surface.pitch, native);
    if (!view) return nullptr;
    for (int y = 0; y < surface.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x) {
            const Uint32 p = row[x];
            row[x] = (p & 0xFF00FF00u) | ((p & 0x00FF0000u) >> 16) | ((p & 0x000000FFu) << 16);
        }
    }
    return view;
}

// The one pixel value of a 32-bit picture that has no other, if so.
std::optional<Uint32> onlyPixel(SDL_Surface& surface) {
    if (surface.format->BytesPerPixel != 4 || SDL_MUSTLOCK(&surface) || surface.w <= 0 || surface.h <= 0)
        return std::nullopt;
    const Uint32 first = *static_cast<const Uint32*>(surface.pixels);
    for (int y = 0; y < surface.h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) + y * surface.pitch);
        for (int x = 0; x < surface.w; ++x)
            if (row[x] != first) return std::nullopt;
    }
    return first;
}

// A size that has held this many frames is drawn from a picture made at exactly that size.
constexpr std::uint64_t kSteadyFrames = 30;
// Textures not drawn for this many frames (ten seconds) are freed: a panel or a score that
// comes back within a round of play finds its pictures made, instead of rasterising them again
// in the frame it shows.
constexpr std::uint64_t kUnusedFrames = 600;
// Sizes kept per sprite at most; the least recently drawn goes first. One picture serves many
// buttons of a screen at their several sizes, which must not take each other's places.
constexpr std::size_t kSizesPerSprite = 12;

// A picture made for (w, h) serves a drawn size no larger, and at most about twice smaller:
// shrinking further than that wastes memory and loses detail to the filter.
bool serves(int w, int h, int width, int height) {
    return w >= width && h >= height && w <= 2 * width + 8 && h <= 2 * height + 8;
}

// Pictures made ahead of their drawing at once: one, so a prefetch never holds more than one
// picture's pixels beside the textures (each surface is freed once it is a texture).
constexpr std::size_t kMaxAhead = 1;

} // namespace

void SpriteTextures::drop(SDL_Texture* texture) {
    if (onDrop_) onDrop_(texture);
    uniform_.erase(texture);
    SDL_DestroyTexture(texture);
}

std::optional<SDL_Color> SpriteTextures::uniformColor(SDL_Texture* texture) const {
    const auto it = uniform_.find(texture);
    if (it == uniform_.end()) return std::nullopt;
    return it->second;
}

SpriteTextures::SpriteTextures(SDL_Renderer* renderer, std::filesystem::path spriteDir)
    : renderer_(renderer), dir_(std::move(spriteDir)) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        if (info.max_texture_width > 0) maxSize_ = std::min(maxSize_, info.max_texture_width);
        if (info.max_texture_height > 0) maxSize_ = std::min(maxSize_, info.max_texture_height);
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i])) {
                nativeFormat_ = info.texture_formats[i];
                break;
            }
    }
}

SpriteTextures::~SpriteTextures() {
    for (Ahead& a : ahead_)
        if (SDL_Surface* surface = a.surface.get().first) SDL_FreeSurface(surface);
    for (auto& [name, p] : pictures_)
        for (Made& m : p.sizes) drop(m.texture);
}

int SpriteTextures::bucket(int pixels) {
    if (pixels <= 64) return std::max(8, (pixels + 7) / 8 * 8);
    int power = 64;
    while (power * 2 < pixels) power *= 2;
    const int step = power / 8;
    return (pixels + step - 1) / step * step;
}

SpriteTextures::Picture& SpriteTextures::picture(const std::string& name) {
    const PictureDataRef held = PictureLibrary::shared().find(name);
    if (auto it = pictures_.find(name); it != pictures_.end()) {
        // A picture held in memory that has been replaced since is made anew.
        if (it->second.memory == held) return it->second;
        for (Made& m : it->second.sizes) drop(m.texture);
        pictures_.erase(it);
    }
    Picture& p = pictures_[name];
    if (held) {
        p.memory = held;
        if (held->kind == PictureKind::Svg) p.svg = held->bytes;
        if (held->kind == PictureKind::Svg && !svg::isSvg(p.svg)) {
            p.missing = true;
            Log::warning("Sprite '" + name + "' held in memory is not an SVG; drawing a placeholder");
        }
        return p;
    }
    const std::filesystem::path file = dir_ / (name + ".svg");
    std::ifstream in(file, std::ios::binary);
    if (in) p.svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (p.svg.empty()) {
        p.missing = true;
        Log::warning("Sprite '" + name + "' has no picture at " + file.string() + "; drawing a placeholder");
        return p;
    }
    if (!svg::isSvg(p.svg)) {
        p.missing = true;
        p.svg.clear();
        Log::warning("Sprite '" + name + "': " + file.string() + " is not an SVG; drawing a placeholder");
    }
    return p;
}

SDL_Surface* SpriteTextures::rasterise(const std::string& svg, const PictureDataRef& memory, int width, int height) {
    if (memory && memory->kind != PictureKind::Svg) return decodePicture(*memory, width, height);
    return svg::rasterise(svg::fittedTo(svg, width, height), width, height);
}

SDL_Surface* SpriteTextures::madeOrKept(PictureCache* cache, const std::string& svg, const PictureDataRef& memory,
                                        int width, int height, bool& kept) {
    kept = false;
    if (!cache || (memory && memory->kind != PictureKind::Svg)) return rasterise(svg, memory, width, height);
    if (SDL_Surface* earlier = cache->load(svg, width, height)) {
        kept = true;
        return earlier;
    }
    SDL_Surface* made = rasterise(svg, memory, width, height);
    if (made) cache->keep(svg, *made);
    return made;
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
    bool kept = false;
    SDL_Surface* surface = madeOrKept(cache_, p.svg, p.memory, width, height, kept);
    if (kept) ++fromCache_;
    return adopt(p, name, width, height, surface);
}

void SpriteTextures::makeGathered() {
    gathering_ = false;
    std::vector<Wanted> wanted = std::move(gathered_);
    gathered_.clear();
    // Those kept from an earlier start are read and made into textures one at a time, so no
    // more than one picture's pixels are held beside the textures; the other SVG pictures
    // together on the pool; the few held as PNG are only decoded and scaled.
    std::vector<bool> done(wanted.size(), false);
    std::vector<RasterRequest> requests;
    requests.reserve(wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const Wanted& w = wanted[i];
        Picture& p = pictures_.at(w.name);
        if (!fromSvg(p)) continue;
        if (SDL_Surface* kept = cache_ ? cache_->load(p.svg, w.width, w.height) : nullptr) {
            ++fromCache_;
            adopt(p, w.name, w.width, w.height, kept);
            done[i] = true;
            continue;
        }
        requests.push_back({&p.svg, w.width, w.height});
    }
    const std::vector<SDL_Surface*> surfaces = rasteriseAll(requests);
    std::size_t next = 0;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (done[i]) continue;
        const Wanted& w = wanted[i];
        Picture& p = pictures_.at(w.name);
        SDL_Surface* surface = nullptr;
        if (fromSvg(p)) {
            surface = surfaces[next++];
            if (cache_ && surface) cache_->keep(p.svg, *surface);
        } else {
            surface = rasterise(p.svg, p.memory, w.width, w.height);
        }
        adopt(p, w.name, w.width, w.height, surface);
    }
}

SDL_Texture* SpriteTextures::adopt(Picture& p, const std::string& name, int width, int height, SDL_Surface* surface) {
    ++rasterisations_;
    // The texture is made from pixels in the renderer's own format: rasterised pictures come
    // as RGBA, turned in place where only the red and blue bytes trade places (no second copy
    // of a full-window picture at start-up), else converted.
    SDL_Surface* owner = surface;
    if (surface && surface->format->format != nativeFormat_) {
        if (SDL_Surface* swapped = inNativeOrder(*surface, nativeFormat_)) {
            surface = swapped;
        } else if (SDL_Surface* native = SDL_ConvertSurfaceFormat(surface, nativeFormat_, 0)) {
            SDL_FreeSurface(owner);
            owner = surface = native;
        }
    }
    // A picture of one colour all over (a panel's shade, a plain backing) is held as a single
    // pixel of it, stretched where it is drawn: a plain rectangle. Its colour is noted: over the
    // whole output it is drawn as a shade (SdlRenderer), which a software renderer lays on
    // directly.
    const std::optional<Uint32> one = surface ? onlyPixel(*surface) : std::nullopt;
    SDL_Texture* texture = nullptr;
    if (one) {
        texture = SDL_CreateTexture(renderer_, surface->format->format, SDL_TEXTUREACCESS_STATIC, 1, 1);
        if (texture && SDL_UpdateTexture(texture, nullptr, &*one, sizeof *one) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    } else if (surface) {
        texture = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    if (texture && one) {
        SDL_Color colour{};
        SDL_GetRGBA(*one, surface->format, &colour.r, &colour.g, &colour.b, &colour.a);
        uniform_[texture] = colour;
    }
    const bool solid = surface && isOpaque(*surface);
    if (surface && surface != owner) SDL_FreeSurface(surface);
    if (owner) SDL_FreeSurface(owner);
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
    // A single pixel stretched is its colour everywhere, as the picture it stands for was.
    SDL_SetTextureScaleMode(texture, one ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);

    if (p.sizes.size() >= kSizesPerSprite) {
        auto oldest = std::min_element(p.sizes.begin(), p.sizes.end(),
                                       [](const Made& a, const Made& b) { return a.lastUsed < b.lastUsed; });
        drop(oldest->texture);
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

std::size_t SpriteTextures::pixelBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, p] : pictures_)
        for (const Made& m : p.sizes) {
            Uint32 format = 0;
            int w = 0, h = 0;
            if (m.texture && SDL_QueryTexture(m.texture, &format, nullptr, &w, &h) == 0)
                bytes += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * SDL_BYTESPERPIXEL(format);
        }
    return bytes;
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
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > prefetchBudget_) return;
    ahead_.push_back({name, width, height,
                      std::async(std::launch::async, [cache = cache_, svg = p.svg, memory = p.memory, width, height] {
                          bool kept = false;
                          SDL_Surface* surface = madeOrKept(cache, svg, memory, width, height, kept);
                          return std::pair{surface, kept};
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
        const auto [surface, kept] = a.surface.get();
        if (kept) ++fromCache_;
        if (!p.missing)
            adopt(p, a.name, a.width, a.height, surface);
        else if (surface)
            SDL_FreeSurface(surface);
    }
}

SDL_Texture* SpriteTextures::takePrefetched(Picture& p, const std::string& name, int width, int height) {
    for (auto it = ahead_.begin(); it != ahead_.end(); ++it) {
        if (it->name != name || it->width != width || it->height != height) continue;
        Ahead a = std::move(*it);
        ahead_.erase(it);
        const auto [surface, kept] = a.surface.get();
        if (kept) ++fromCache_;
        return adopt(p, name, width, height, surface);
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
            drop(m.texture);
            return true;
        });
    }
    ++frame_;
}

} // namespace eng
