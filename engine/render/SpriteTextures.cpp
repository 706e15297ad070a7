#include "engine/render/SpriteTextures.h"

#include <SDL_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>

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

SDL_Texture* SpriteTextures::make(Picture& p, const std::string& name, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(p.svg.data(), static_cast<int>(p.svg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    ++rasterisations_;
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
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
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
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

SDL_Texture* SpriteTextures::get(const std::string& name, int width, int height) {
    Picture& p = picture(name);
    if (p.missing) return nullptr;

    // Within the largest texture the renderer takes, keeping the aspect.
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width > maxSize_ || height > maxSize_) {
        const double shrink = static_cast<double>(maxSize_) / std::max(width, height);
        width = std::clamp(static_cast<int>(width * shrink), 1, maxSize_);
        height = std::clamp(static_cast<int>(height * shrink), 1, maxSize_);
    }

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

void SpriteTextures::endFrame() {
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
