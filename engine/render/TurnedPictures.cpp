// SPDX-License-Identifier: MIT
#include "engine/render/TurnedPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace eng {

namespace {

// A kept copy not drawn for this many frames is freed: longer than a slow swing takes to
// come back (the flag's takes about four seconds).
constexpr std::uint64_t kUnusedFrames = 600;
// Room round a turned picture in the texture it is made in, past its turned corners: SDL's
// filtering reaches a pixel beyond them.
constexpr int kMargin = 2;

// How far the furthest corner of a w x h rectangle lies from `center`.
double reachFrom(float w, float h, SDL_FPoint center) {
    const double dx = std::max(std::abs(center.x), std::abs(w - center.x));
    const double dy = std::max(std::abs(center.y), std::abs(h - center.y));
    return std::hypot(dx, dy);
}

// Restores a texture's blend mode and tint when it goes out of scope.
struct TextureLook {
    SDL_Texture* texture;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    explicit TextureLook(SDL_Texture* t) : texture(t) {
        SDL_GetTextureBlendMode(t, &mode);
        SDL_GetTextureColorMod(t, &r, &g, &b);
        SDL_GetTextureAlphaMod(t, &a);
    }
    ~TextureLook() {
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
    }
    TextureLook(const TextureLook&) = delete;
    TextureLook& operator=(const TextureLook&) = delete;
};

} // namespace

std::size_t TurnedPictures::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.texture);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(std::hash<int>()(k.w));
    mix(std::hash<int>()(k.h));
    mix(std::hash<double>()(k.degrees));
    mix(std::hash<float>()(k.cx));
    mix(std::hash<float>()(k.cy));
    mix(std::hash<int>()(k.flip));
    return h;
}

TurnedPictures::TurnedPictures(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info{};
    active_ = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
              (info.flags & SDL_RENDERER_TARGETTEXTURE);
}

TurnedPictures::~TurnedPictures() {
    for (auto& [key, turned] : turned_) release(turned);
}

double TurnedPictures::stepped(double degrees, float w, float h, SDL_FPoint center) {
    const double reach = reachFrom(w, h, center);
    if (!(reach > 1) || !std::isfinite(degrees)) return degrees;
    // A quarter turn moves the furthest corner along an arc of reach * pi / 2 pixels.
    const double perQuarter = std::ceil(reach * std::numbers::pi / 2);
    return std::round(degrees * perQuarter / 90.0) * 90.0 / perQuarter;
}

bool TurnedPictures::drawsExactly() const {
    if (SDL_GetRenderTarget(renderer_)) return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    return sx == 1 && sy == 1 && view.x == 0 && view.y == 0;
}

void TurnedPictures::setOutputSize(int width, int height) {
    if (limitSet_ || width <= 0 || height <= 0) return;
    byteLimit_ = kOutputsOfCopies * static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

bool TurnedPictures::turning(const void* drawing, double degrees) {
    if (!drawing) return false;
    Motion& m = motions_[drawing];
    if (m.frame != frame_) {
        m.changed = m.frame != 0 && m.frame + 1 == frame_ && m.degrees != degrees ? m.changed + 1 : 0;
        m.frame = frame_;
        m.degrees = degrees;
    }
    return m.changed >= kTurningFrames;
}

bool TurnedPictures::draw(SDL_Texture* texture, const SDL_FRect& dst, double degrees, SDL_FPoint center,
                          SDL_RendererFlip flip, const void* drawing) {
    if (!active_ || !texture || !(dst.w >= 1 && dst.h >= 1)) return false;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_GetTextureBlendMode(texture, &mode) != 0 || mode != SDL_BLENDMODE_BLEND) return false;
    if (!drawsExactly()) return false;

    const bool moving = turning(drawing, degrees);
    const Key key{texture, static_cast<int>(dst.w), static_cast<int>(dst.h), degrees, center.x, center.y, flip};
    auto it = turned_.find(key);
    // A drawing that turns every frame is not worth noting: it would not come back to the turn.
    if (it == turned_.end()) {
        if (moving) return false;
        it = turned_.try_emplace(key).first;
    }
    Turned& turned = it->second;
    if (turned.lastUsed != frame_) {
        turned.lastUsed = frame_;
        ++turned.frames;
    }
    if (turned.state == Turned::State::Failed) return false;
    if (turned.state == Turned::State::Seen) {
        // Made once drawn on enough frames to repay it, and not for a drawing turning on.
        if (turned.frames < kFramesToRepay || moving || bytes_ >= byteLimit_ || madeThisFrame_ >= kMadeAFrame)
            return false;
        ++madeThisFrame_;
        make(key, turned, texture, dst, center);
        if (turned.state != Turned::State::Made) return false;
    }

    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);
    SDL_SetTextureColorMod(turned.copy, r, g, b);
    SDL_SetTextureAlphaMod(turned.copy, a);
    const SDL_Rect at{static_cast<int>(dst.x) + turned.at.x, static_cast<int>(dst.y) + turned.at.y, turned.at.w,
                      turned.at.h};
    return SDL_RenderCopy(renderer_, turned.copy, nullptr, &at) == 0;
}

void TurnedPictures::make(const Key& key, Turned& turned, SDL_Texture* texture, const SDL_FRect& dst,
                          SDL_FPoint center) {
    // The picture is turned by SDL itself into a clear texture of its own, with no blending:
    // SDL then leaves there exactly the turned pixels it would blend onto the output, and that
    // texture is the copy (blending its clear pixels changes nothing): nothing is read back
    // or scanned. SDL places a turn relative to the
    // drawn rectangle's corner truncated to whole pixels, so the rectangle goes on whole
    // pixels, and the copy lands anywhere as it would have, shifted by whole pixels (the
    // output's edges too). The texture is the turned rectangle's bounds with a margin for
    // SDL's filtering.
    // Whatever SDL cannot do here it will not do next time either: the turn is then left to it.
    turned.state = Turned::State::Failed;
    const double radians = key.degrees * std::numbers::pi / 180, cos = std::cos(radians), sin = std::sin(radians);
    double left = 0, right = 0, top = 0, bottom = 0; // about the centre, turned clockwise on SDL's downward y
    bool first = true;
    for (const float x : {0.0f, dst.w})
        for (const float y : {0.0f, dst.h}) {
            const double dx = x - center.x, dy = y - center.y;
            const double tx = dx * cos - dy * sin, ty = dx * sin + dy * cos;
            left = first ? tx : std::min(left, tx);
            right = first ? tx : std::max(right, tx);
            top = first ? ty : std::min(top, ty);
            bottom = first ? ty : std::max(bottom, ty);
            first = false;
        }
    const int ox = static_cast<int>(std::ceil(kMargin - center.x - left));
    const int oy = static_cast<int>(std::ceil(kMargin - center.y - top));
    const int width = static_cast<int>(std::ceil(ox + center.x + right)) + kMargin;
    const int height = static_cast<int>(std::ceil(oy + center.y + bottom)) + kMargin;
    SDL_Texture* canvas =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas) return;

    Uint8 dr = 0, dg = 0, db = 0, da = 0;
    SDL_BlendMode drawMode = SDL_BLENDMODE_NONE;
    SDL_GetRenderDrawColor(renderer_, &dr, &dg, &db, &da);
    SDL_GetRenderDrawBlendMode(renderer_, &drawMode);
    bool ok = SDL_SetRenderTarget(renderer_, canvas) == 0;
    if (ok) {
        TextureLook keep(texture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        const SDL_FRect at{static_cast<float>(ox), static_cast<float>(oy), dst.w, dst.h};
        ok =
            SDL_RenderClear(renderer_) == 0 && SDL_RenderCopyExF(renderer_, texture, nullptr, &at, key.degrees, &center,
                                                                 static_cast<SDL_RendererFlip>(key.flip)) == 0;
        // Leaving the texture draws what was queued into it, while the picture's look is SDL's.
        ok = SDL_SetRenderTarget(renderer_, nullptr) == 0 && ok;
    } else {
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    SDL_SetRenderDrawColor(renderer_, dr, dg, db, da);
    SDL_SetRenderDrawBlendMode(renderer_, drawMode);
    if (!ok || SDL_SetTextureBlendMode(canvas, SDL_BLENDMODE_BLEND) != 0) {
        SDL_DestroyTexture(canvas);
        return;
    }
    turned.state = Turned::State::Made;
    ++made_;
    turned.copy = canvas;
    turned.at = {-ox, -oy, width, height};
    bytes_ += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void TurnedPictures::release(Turned& turned) {
    if (!turned.copy) return;
    bytes_ -= static_cast<std::size_t>(turned.at.w) * static_cast<std::size_t>(turned.at.h) * 4;
    SDL_DestroyTexture(turned.copy);
    turned.copy = nullptr;
}

void TurnedPictures::forget(SDL_Texture* texture) {
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (it->first.texture != texture) {
            ++it;
            continue;
        }
        release(it->second);
        it = turned_.erase(it);
    }
}

void TurnedPictures::endFrame() {
    madeThisFrame_ = 0;
    // Looked over now and then: a copy lives a little past its unused frames at most.
    if (++frame_ % 60 != 0) return;
    std::erase_if(motions_, [this](const auto& entry) { return frame_ - entry.second.frame > 60; });
    for (auto it = turned_.begin(); it != turned_.end();) {
        if (frame_ - it->second.lastUsed <= kUnusedFrames) {
            ++it;
            continue;
        }
        release(it->second);
        it = turned_.erase(it);
    }
}

std::size_t TurnedPictures::kept() const {
    return static_cast<std::size_t>(
        std::count_if(turned_.begin(), turned_.end(), [](const auto& entry) { return entry.second.copy != nullptr; }));
}

} // namespace eng
