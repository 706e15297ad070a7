// SPDX-License-Identifier: MIT
#include "engine/render/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/os/ProcessMemory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/LineDrawing.h"
#include "engine/render/Shade.h"
#include "engine/render/SpriteDisplay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "engine/video/VideoBackend.h"

namespace eng {

namespace {

constexpr Color kPlaceholder{1, 0, 1, 1}; // magenta: a sprite whose picture is missing
constexpr int kPrefetchAfterFrames = 30;  // hidden UI's pictures are made this long after a resize

Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(clampf(v, 0, 1) * 255)); }

SDL_Color toSdl(const Color& c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Degrees folded into [0, 360).
float wrap360(float degrees) {
    const float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360 : d;
}

bool isStraight(float degrees, int flip) {
    const float d = wrap360(degrees);
    return flip == SDL_FLIP_NONE && (d < 0.01f || d > 359.99f);
}

// A rectangle with its edges on whole pixels, so an unturned picture is copied pixel for pixel.
SDL_FRect snapped(const SDL_FRect& r) {
    const float x0 = std::round(r.x), y0 = std::round(r.y);
    return {x0, y0, std::round(r.x + r.w) - x0, std::round(r.y + r.h) - y0};
}

int pixels(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

// The largest rectangle of the given shape (width over height) inside box, centred in it.
SDL_FRect fitInside(const SDL_FRect& box, float aspect) {
    SDL_FRect dst = box;
    if (box.w > box.h * aspect) {
        dst.w = box.h * aspect;
        dst.x = box.x + (box.w - dst.w) * 0.5f;
    } else {
        dst.h = box.w / aspect;
        dst.y = box.y + (box.h - dst.h) * 0.5f;
    }
    return dst;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot, std::filesystem::path fontFile)
    : renderer_(renderer), turned_(renderer), sprites_(renderer, assetRoot / "sprites"),
      text_(renderer, std::move(fontFile)) {
    // Its pictures are made on threads of their own: as in the game's main, a program that draws
    // with it (a benchmark, a tool) keeps them to the one heap too.
    shareOneHeap();
    sprites_.onDrop([this](SDL_Texture* texture) { turned_.forget(texture); });
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        const Uint32 pixel = 0xFFFFFFFF;
        SDL_UpdateTexture(white_, nullptr, &pixel, sizeof pixel);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

SdlRenderer::~SdlRenderer() {
    if (white_) SDL_DestroyTexture(white_);
    for (auto& [name, v] : videoTextures_) SDL_DestroyTexture(v.texture);
}

void SdlRenderer::setRawTexture(std::string name, SDL_Texture* texture) {
    if (texture)
        rawTextures_[std::move(name)] = texture;
    else
        rawTextures_.erase(name);
}

SDL_Texture* SdlRenderer::videoTexture(const std::string& name, const VideoFrame& frame) {
    VideoTexture& v = videoTextures_[name];
    if (!v.texture || v.width != frame.width || v.height != frame.height) {
        if (v.texture) SDL_DestroyTexture(v.texture);
        v = {};
        v.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                      frame.height);
        if (!v.texture) return nullptr;
        v.width = frame.width;
        v.height = frame.height;
    }
    if (v.serial != frame.serial) {
        SDL_UpdateTexture(v.texture, nullptr, frame.pixels, frame.pitch);
        v.serial = frame.serial;
    }
    v.drawn = true;
    return v.texture;
}

void SdlRenderer::dropUndrawnVideoTextures() {
    for (auto it = videoTextures_.begin(); it != videoTextures_.end();) {
        if (it->second.drawn) {
            it->second.drawn = false;
            ++it;
        } else {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = videoTextures_.erase(it);
        }
    }
}

SdlRenderer::Kind SdlRenderer::kindOf(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [t, kind] : kinds_)
        if (t == type) return kind;
    const Component* c = &component;
    const Kind kind = dynamic_cast<const SpriteDisplay*>(c) ? Kind::Sprite
                      : dynamic_cast<const LineDrawing*>(c) ? Kind::Line
                      : dynamic_cast<const UiImage*>(c)     ? Kind::Image
                      : dynamic_cast<const RawImage*>(c)    ? Kind::Raw
                      : dynamic_cast<const UiText*>(c)      ? Kind::Text
                                                            : Kind::Other;
    kinds_.emplace_back(type, kind);
    return kind;
}

void SdlRenderer::collect(const SceneObject& object, const Canvas* canvas) {
    if (!object.activeInHierarchy()) {
        collectHidden(object, canvas);
        return;
    }
    // A disabled canvas hides its UI, nested canvases included.
    if (const auto* c = object.getComponent<Canvas>()) canvas = c->enabled() ? c : nullptr;
    for (const auto& component : object.components()) {
        const Component* c = component.get();
        const Kind kind = kindOf(*c);
        if (!component->enabled()) {
            if (kind == Kind::Image && canvas) hidden_.push_back({c, canvas, kind});
            continue;
        }
        if (kind == Kind::Sprite) {
            const auto* d = static_cast<const SpriteDisplay*>(c);
            if (d->sprite) world_.push_back({d->sortingOrder, d, nullptr});
        } else if (kind == Kind::Line) {
            world_.push_back(
                {static_cast<const LineDrawing*>(c)->sortingOrder, nullptr, static_cast<const LineDrawing*>(c)});
        } else if (canvas && (kind == Kind::Image || kind == Kind::Raw || kind == Kind::Text)) {
            ui_.push_back({c, canvas, kind});
        }
    }
    for (const auto& child : object.children()) collect(*child, canvas);
}

// The pictures of UI that is hidden now (a closed panel, a popup waiting for its moment), to
// get them ready before they show.
void SdlRenderer::collectHidden(const SceneObject& object, const Canvas* canvas) {
    if (const auto* c = object.getComponent<Canvas>()) canvas = c;
    if (canvas)
        if (const auto* image = object.getComponent<UiImage>(); image && image->sprite)
            hidden_.push_back({image, canvas, Kind::Image});
    for (const auto& child : object.children()) collectHidden(*child, canvas);
}

void SdlRenderer::prefetchHidden() {
    // Not while the first frames at a size are coming up: they have their own pictures to make.
    if (steadyFrames_ < kPrefetchAfterFrames) return;
    sprites_.setPrefetchBudget(static_cast<std::size_t>(outWidth_) * static_cast<std::size_t>(outHeight_) * 4);
    for (const UiItem& item : hidden_) {
        const auto& image = static_cast<const UiImage&>(*item.component);
        if (!image.sprite) continue;
        const SDL_FRect dst = uiImageRect(image, *item.canvas);
        if (dst.w >= 1 && dst.h >= 1) sprites_.prefetch(image.sprite->name, pixels(dst.w), pixels(dst.h));
    }
}

void SdlRenderer::draw(Engine& engine) {
    if (SDL_GetRendererOutputSize(renderer_, &outWidth_, &outHeight_) != 0 || outWidth_ <= 0 || outHeight_ <= 0) return;
    const Screen& screen = engine.screen();
    pixelScaleX_ = screen.width > 0 ? static_cast<float>(outWidth_) / static_cast<float>(screen.width) : 1;
    pixelScaleY_ = screen.height > 0 ? static_cast<float>(outHeight_) / static_cast<float>(screen.height) : 1;

    const Camera* camera = engine.mainCamera();
    video_ = &engine.video();
    translations_ = &engine.translations();
    physics_ = &engine.physics();
    physicsAlpha_ = engine.physicsAlpha();
    world_.clear();
    ui_.clear();
    hidden_.clear();
    sprites_.adoptPrefetched();
    turned_.setOutputSize(outWidth_, outHeight_);
    for (const Scene* scene : {&engine.scene(), &engine.persistentScene()})
        for (const auto& root : scene->roots()) collect(*root, nullptr);
    // Stable: equal orders keep tree order.
    std::stable_sort(world_.begin(), world_.end(),
                     [](const WorldItem& a, const WorldItem& b) { return a.order < b.order; });

    // Pictures a frame needs anew (all of them at a new output size; a panel's as it opens)
    // are noted by a first pass that draws nothing, made together on several threads, and
    // the frame is then drawn. A frame that needs nothing new is drawn in one pass.
    if (outWidth_ != drawnWidth_ || outHeight_ != drawnHeight_) {
        drawnWidth_ = outWidth_;
        drawnHeight_ = outHeight_;
        noting_ = true;
        steadyFrames_ = 0;
    }
    ++steadyFrames_;
    sprites_.setGathering(true);
    drawItems(camera);
    sprites_.setGathering(false);
    if (sprites_.gathered() > 0) {
        sprites_.makeGathered();
        noting_ = false;
        drawItems(camera);
    } else if (noting_) {
        noting_ = false;
        drawItems(camera);
    }

    prefetchHidden();
    sprites_.endFrame(!covered_);
    turned_.endFrame();
    text_.endFrame();
    dropUndrawnVideoTextures();
    video_ = nullptr;
    translations_ = nullptr;
}

void SdlRenderer::drawItems(const Camera* camera) {
    // Under an opaque picture over the whole output (a full-window ad) nothing shows: drawing
    // starts from it.
    std::size_t firstUi = 0;
    covered_ = false;
    drawnTexts_.clear();
    for (std::size_t i = ui_.size(); !noting_ && i-- > 0;) {
        if (coversOutput(ui_[i])) {
            firstUi = i;
            covered_ = true;
            break;
        }
    }
    // Under an opaque picture over the whole output, the covering one or the background, a
    // clear would only be painted over.
    if (!noting_ && !covered_ && (!camera || !backgroundCoversOutput(*camera)))
        clear(camera);
    else
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    if (!covered_ && camera && camera->orthographicSize > 0) {
        for (const WorldItem& item : world_) {
            if (item.sprite)
                drawSprite(*item.sprite, *camera);
            else
                drawLine(*item.line, *camera);
        }
    }
    for (std::size_t i = firstUi; i < ui_.size(); ++i) drawUi(ui_[i]);
}

bool SdlRenderer::coversOutput(const UiItem& item) {
    if (item.kind != Kind::Image) return false;
    const auto* image = static_cast<const UiImage*>(item.component);
    if (!image->sprite || image->color.a < 1) return false;
    if (!isStraight(image->object().localEulerAngles().z, SDL_FLIP_NONE)) return false;
    // A button's picture shrinks while held down: it may not cover then.
    if (const auto* button = image->object().getComponent<Button>(); button && button->look() != Button::Look::Normal)
        return false;
    return opaqueOverOutput(image->sprite->name, uiImageRect(*image, *item.canvas));
}

bool SdlRenderer::opaqueOverOutput(const std::string& picture, const SDL_FRect& dst) {
    if (dst.x > 0 || dst.y > 0 || dst.x + dst.w < static_cast<float>(outWidth_) ||
        dst.y + dst.h < static_cast<float>(outHeight_))
        return false;
    SDL_Texture* texture = sprites_.get(picture, pixels(dst.w), pixels(dst.h));
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    return texture && SDL_GetTextureBlendMode(texture, &mode) == 0 && mode == SDL_BLENDMODE_NONE;
}

void SdlRenderer::clear(const Camera* camera) {
    const SDL_Color bg = toSdl(camera ? camera->background : Color{0, 0, 0, 1});
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::copy(SDL_Texture* texture, const SDL_FRect& dst, const Color& tint, float degrees, SDL_FPoint center,
                       int flip, const void* picture) {
    // Once a picture is missing the frame is drawn again: nothing of this pass would stay.
    if (noting_ || sprites_.gathered() > 0) return;
    if (!texture) texture = white_;
    if (!texture || tint.a <= 0) return;
    const SDL_Color c = toSdl(tint);
    // A shade over everything (an open panel's, plain or a picture of one colour): the
    // renderer's own blend is slow in software. A picture's colour and the tint combine as
    // SDL combines a colour-modulated picture's.
    if (isStraight(degrees, flip) && dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= static_cast<float>(outWidth_) &&
        dst.y + dst.h >= static_cast<float>(outHeight_)) {
        const auto one = texture == white_ ? std::optional<SDL_Color>(SDL_Color{255, 255, 255, 255})
                                           : sprites_.uniformColor(texture);
        if (one && shadeDirectly({static_cast<Uint8>(one->r * c.r / 255), static_cast<Uint8>(one->g * c.g / 255),
                                  static_cast<Uint8>(one->b * c.b / 255), static_cast<Uint8>(one->a * c.a / 255)}))
            return;
    }
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // An opaque picture drawn faded, or turned (its corners show what lies beneath), blends.
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &mode);
    const bool blendOnce = mode == SDL_BLENDMODE_NONE && (c.a < 255 || !isStraight(degrees, flip));
    if (blendOnce) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (isStraight(degrees, flip)) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    } else {
        // SDL turns clockwise on its downward y axis; ours are counter-clockwise with y up.
        double turn = -degrees;
        SDL_FRect at = dst;
        if (turned_.active()) {
            // In steps, from a kept copy where it can be: see TurnedPictures.
            at.w = TurnedPictures::snapped(at.w);
            at.h = TurnedPictures::snapped(at.h);
            center = {TurnedPictures::snapped(center.x), TurnedPictures::snapped(center.y)};
            turn = TurnedPictures::stepped(turn, at.w, at.h, center);
        }
        const auto sdlFlip = static_cast<SDL_RendererFlip>(flip);
        if (!picture || texture == white_ || !turned_.draw(texture, at, turn, center, sdlFlip, picture))
            SDL_RenderCopyExF(renderer_, texture, nullptr, &at, turn, &center, sdlFlip);
    }
    if (blendOnce) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
}

bool SdlRenderer::shadeDirectly(const SDL_Color& c) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
    if (SDL_GetRenderTarget(renderer_) || SDL_RenderIsClipEnabled(renderer_)) return false;
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(renderer_, &view);
    if (sx != 1 || sy != 1 || view.x != 0 || view.y != 0) return false;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : softwareSurface_;
    if (!surface || surface->w != outWidth_ || surface->h != outHeight_ || SDL_MUSTLOCK(surface)) return false;
    const Uint32 format = surface->format->format;
    const bool withAlpha = format == SDL_PIXELFORMAT_ARGB8888;
    if (!withAlpha && format != SDL_PIXELFORMAT_RGB888) return false;
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return false; // the bytes below are B, G, R, A
    // What was queued before lands first.
    if (SDL_RenderFlush(renderer_) != 0) return false;
    // SDL's blend of a colour-modulated white pixel, in integers as its blitters do it: the
    // colour premultiplied by its alpha, then over what is there. Without an alpha channel
    // the fourth byte is left 0, as SDL leaves it.
    const Uint8 a = c.a;
    const auto premultiplied = [a](Uint8 v) { return a < 255 ? static_cast<Uint8>(v * a / 255) : v; };
    const std::uint16_t keep = 255 - a;
    const std::uint8_t add[4] = {premultiplied(c.b), premultiplied(c.g), premultiplied(c.r), withAlpha ? a : Uint8{0}};
    const std::uint16_t keeps[4] = {keep, keep, keep, withAlpha ? keep : std::uint16_t{0}};
    shadePixels(static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch, add, keeps);
    ++directShades_;
    if (directShade_) directShade_(c);
    return true;
}

SdlRenderer::Placement SdlRenderer::place(const SpriteDisplay& display, const Camera& camera) const {
    const Sprite& sprite = *display.sprite;
    const SceneObject& o = display.object();
    const float ppu = static_cast<float>(outHeight_) / camera.viewHeight();
    const Vec3 eye = camera.object().position();

    // The object's world axes on screen give its turn, size and any mirroring (a negative
    // scale), through every parent. A body the physics moves is drawn between its last two
    // steps, so its flight is smooth whatever the frame rate.
    // Every part of it is drawn from the body's one pose: the move keeps the axes' lengths.
    const PhysicsWorld::DrawnPose between =
        physics_ ? physics_->drawnPose(o, physicsAlpha_) : PhysicsWorld::DrawnPose{};
    const Vec3 origin = between.apply(o.transformPoint({}));
    const Vec3 ax = between.apply(o.transformPoint({1, 0, 0})) - origin;
    const Vec3 ay = between.apply(o.transformPoint({0, 1, 0})) - origin;
    const float w = sprite.width * std::hypot(ax.x, ax.y) * ppu;
    const float h = sprite.height * std::hypot(ay.x, ay.y) * ppu;
    Placement p;
    if (!(w > 0.01f && h > 0.01f)) return p;
    p.degrees = std::atan2(ax.y, ax.x) * kRadToDeg;
    const bool mirrored = ax.x * ay.y - ax.y * ay.x < 0;
    const bool flipX = display.flipX;
    const bool flipY = display.flipY != mirrored;
    // Flipping mirrors the picture across the pivot.
    const float px = flipX ? 1 - sprite.pivot.x : sprite.pivot.x;
    const float py = flipY ? 1 - sprite.pivot.y : sprite.pivot.y;

    const SDL_FPoint at{outWidth_ * 0.5f + (origin.x - eye.x) * ppu, outHeight_ * 0.5f - (origin.y - eye.y) * ppu};
    // No corner is further from the pivot than this.
    const float reach = std::max(std::abs(px), std::abs(1 - px)) * w + std::max(std::abs(py), std::abs(1 - py)) * h;
    if (at.x + reach < 0 || at.x - reach > static_cast<float>(outWidth_) || at.y + reach < 0 ||
        at.y - reach > static_cast<float>(outHeight_))
        return p;

    p.visible = true;
    p.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    p.dst = {at.x - px * w, at.y - (1 - py) * h, w, h};
    if (isStraight(p.degrees, p.flip)) p.dst = snapped(p.dst);
    p.center = {px * w, (1 - py) * h};
    return p;
}

SdlRenderer::Placement SdlRenderer::drawnPlacement(const SpriteDisplay& display, const Engine& engine) const {
    const Camera* camera = engine.mainCamera();
    if (!camera || !display.sprite || outHeight_ <= 0) return {};
    return place(display, *camera);
}

bool SdlRenderer::backgroundCoversOutput(const Camera& camera) {
    if (world_.empty() || !world_.front().sprite || camera.orthographicSize <= 0) return false;
    const SpriteDisplay& display = *world_.front().sprite;
    if (display.color.a < 1) return false;
    const Placement p = place(display, camera);
    return p.visible && isStraight(p.degrees, p.flip) && opaqueOverOutput(display.sprite->name, p.dst);
}

void SdlRenderer::drawSprite(const SpriteDisplay& display, const Camera& camera) {
    const Placement p = place(display, camera);
    if (!p.visible) return;
    SDL_Texture* texture = sprites_.get(display.sprite->name, pixels(p.dst.w), pixels(p.dst.h));
    const Color tint = texture ? display.color : Color{kPlaceholder.r, kPlaceholder.g, kPlaceholder.b, display.color.a};
    copy(texture, p.dst, tint, p.degrees, p.center, p.flip, texture ? &display : nullptr);
}

namespace {

struct LinePoint {
    float x, y, along; // screen pixels; distance along the line from its first point
};

// The line's points on screen, dropping repeats (a string with no arrow on it folds to one point).
std::vector<LinePoint> screenPoints(const LineDrawing& line, Vec3 eye, float ppu, int outWidth, int outHeight) {
    std::vector<LinePoint> points;
    points.reserve(static_cast<std::size_t>(line.positionCount()));
    for (int i = 0; i < line.positionCount(); ++i) {
        const Vec3 p = line.worldPosition(i);
        const LinePoint s{outWidth * 0.5f + (p.x - eye.x) * ppu, outHeight * 0.5f - (p.y - eye.y) * ppu, 0};
        if (!points.empty() && std::hypot(s.x - points.back().x, s.y - points.back().y) < 0.01f) continue;
        const float along =
            points.empty() ? 0 : points.back().along + std::hypot(s.x - points.back().x, s.y - points.back().y);
        points.push_back({s.x, s.y, along});
    }
    return points;
}

// Unit normal of the segment from a to b.
SDL_FPoint normal(const LinePoint& a, const LinePoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return SDL_FPoint{-dy / len, dx / len};
}

// From point i to the line's edges, half wide: square at the ends, a mitred corner between,
// its length limited so a sharp turn does not spike.
SDL_FPoint edgeOffset(const std::vector<LinePoint>& points, std::size_t i, float half) {
    const std::size_t n = points.size();
    if (i == 0 || i + 1 == n) {
        const SDL_FPoint nm = i == 0 ? normal(points[0], points[1]) : normal(points[n - 2], points[n - 1]);
        return {nm.x * half, nm.y * half};
    }
    const SDL_FPoint a = normal(points[i - 1], points[i]), b = normal(points[i], points[i + 1]);
    SDL_FPoint m{a.x + b.x, a.y + b.y};
    const float len = std::hypot(m.x, m.y);
    m = len > 1e-4f ? SDL_FPoint{m.x / len, m.y / len} : b;
    const float scale = half / std::max(m.x * b.x + m.y * b.y, 0.25f);
    return {m.x * scale, m.y * scale};
}

} // namespace

void SdlRenderer::drawLine(const LineDrawing& line, const Camera& camera) {
    if (line.positionCount() < 2) return;
    const float ppu = static_cast<float>(outHeight_) / camera.viewHeight();
    const Color color = line.material ? times(line.color, line.material->color) : line.color;
    if (color.a <= 0) return;
    const std::vector<LinePoint> points = screenPoints(line, camera.object().position(), ppu, outWidth_, outHeight_);
    const std::size_t n = points.size();
    if (n < 2) return;
    const float total = points.back().along;

    const SDL_Color c = toSdl(color);
    vertices_.clear();
    indices_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const LinePoint& p = points[i];
        // Half the width here, at least half a pixel so a thin line still shows.
        const float half = std::max(0.5f, std::lerp(line.startWidth, line.endWidth, p.along / total) * ppu * 0.5f);
        const SDL_FPoint offset = edgeOffset(points, i, half);
        vertices_.push_back({{p.x + offset.x, p.y + offset.y}, c, {0, 0}});
        vertices_.push_back({{p.x - offset.x, p.y - offset.y}, c, {0, 0}});
        if (i + 1 < n) {
            const int k = static_cast<int>(2 * i);
            indices_.insert(indices_.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
        }
    }
    if (noting_ || sprites_.gathered() > 0) return;
    SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

void SdlRenderer::drawFocusRing(const SDL_FRect& around, float unit) {
    const Color light{1.0f, 0.93f, 0.55f, 1}, dark{0.08f, 0.09f, 0.16f, 1};
    // Each band a frame of four strips just outside the rectangle grown by inset.
    const auto band = [&](float inset, float width, const Color& color) {
        const SDL_FRect r{around.x - inset - width, around.y - inset - width, around.w + 2 * (inset + width),
                          around.h + 2 * (inset + width)};
        const SDL_FRect strips[] = {{r.x, r.y, r.w, width},
                                    {r.x, r.y + r.h - width, r.w, width},
                                    {r.x, r.y + width, width, r.h - 2 * width},
                                    {r.x + r.w - width, r.y + width, width, r.h - 2 * width}};
        for (const SDL_FRect& strip : strips) copy(white_, strip, color, 0, {0, 0}, SDL_FLIP_NONE);
    };
    band(0, unit, light);
    band(unit, unit, dark);
}

SDL_FRect SdlRenderer::uiBox(const SceneObject& o, const Canvas& canvas) const {
    const auto* rect = o.getComponent<UiRect>();
    const Rect r = rect ? rect->screenRect() : canvas.screenRect();
    // Our rectangles start at the bottom-left; SDL's at the top-left.
    return {r.x * pixelScaleX_, static_cast<float>(outHeight_) - (r.y + r.height) * pixelScaleY_,
            r.width * pixelScaleX_, r.height * pixelScaleY_};
}

SDL_FRect SdlRenderer::uiImageRect(const UiImage& image, const Canvas& canvas) const {
    const SDL_FRect box = uiBox(image.object(), canvas);
    SDL_FRect dst = box;
    if (image.preserveAspect && image.sprite && image.sprite->width > 0 && image.sprite->height > 0)
        dst = fitInside(box, image.sprite->width / image.sprite->height);
    return isStraight(image.object().localEulerAngles().z, SDL_FLIP_NONE) ? snapped(dst) : dst;
}

void SdlRenderer::drawUi(const UiItem& item) {
    const Component& component = *item.component;
    const SceneObject& o = component.object();
    const auto* rect = o.getComponent<UiRect>();
    const Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
    const SDL_FRect box = uiBox(o, *item.canvas);
    if (box.w <= 0 || box.h <= 0) return;
    const SDL_FPoint turnAt{box.x + pivot.x * box.w, box.y + (1 - pivot.y) * box.h};
    const float degrees = o.localEulerAngles().z;
    const auto place = [&](SDL_FRect dst) {
        if (isStraight(degrees, SDL_FLIP_NONE)) dst = snapped(dst);
        return dst;
    };
    const auto centerIn = [&](const SDL_FRect& dst) { return SDL_FPoint{turnAt.x - dst.x, turnAt.y - dst.y}; };

    if (item.kind == Kind::Image) {
        const auto* image = static_cast<const UiImage*>(&component);
        SDL_FRect dst = uiImageRect(*image, *item.canvas);
        SDL_Texture* texture =
            image->sprite ? sprites_.get(image->sprite->name, pixels(dst.w), pixels(dst.h)) : nullptr;
        Color tint = image->sprite && !texture ? Color{kPlaceholder.r, kPlaceholder.g, kPlaceholder.b, image->color.a}
                                               : image->color;
        // A button's picture answers the mouse and a press: a little larger under the mouse,
        // smaller and darker while held down.
        if (const auto* button = o.getComponent<Button>(); button && button->look() != Button::Look::Normal) {
            const bool pressed = button->look() == Button::Look::Pressed;
            const float grow = pressed ? 0.94f : 1.04f;
            dst = {dst.x + dst.w * (1 - grow) / 2, dst.y + dst.h * (1 - grow) / 2, dst.w * grow, dst.h * grow};
            if (pressed) tint = {tint.r * 0.8f, tint.g * 0.8f, tint.b * 0.8f, tint.a};
        }
        const SDL_FRect picture = dst;
        copy(texture, dst, tint, degrees, centerIn(dst), SDL_FLIP_NONE, texture ? image : nullptr);
        if (const auto* button = o.getComponent<Button>(); button && button->showsFocus())
            drawFocusRing(snapped(picture), std::max(2.0f, std::round(4 * item.canvas->scaleFactor() * pixelScaleY_)));
    } else if (item.kind == Kind::Raw) {
        const auto* raw = static_cast<const RawImage*>(&component);
        if (raw->texture.empty()) return;
        SDL_FRect dst = box;
        SDL_Texture* texture = nullptr;
        if (const auto it = rawTextures_.find(raw->texture); it != rawTextures_.end()) {
            texture = it->second;
        } else if (const VideoFrame* frame = video_ ? video_->frame(raw->texture) : nullptr) {
            if (frame->width <= 0 || frame->height <= 0) return;
            texture = videoTexture(raw->texture, *frame);
            if (!texture) return;
            if (frame->fitInside)
                dst = fitInside(box, static_cast<float>(frame->width) / static_cast<float>(frame->height));
            // Pictures are opaque: copied without blending unless the tint fades them.
            SDL_SetTextureBlendMode(texture, raw->color.a < 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        }
        if (!texture) return;
        dst = place(dst);
        copy(texture, dst, raw->color, degrees, centerIn(dst), SDL_FLIP_NONE);
    } else if (item.kind == Kind::Text) {
        const auto* text = static_cast<const UiText*>(&component);
        const int size = static_cast<int>(std::lround(text->fontSize * item.canvas->scaleFactor() * pixelScaleY_));
        const int a = static_cast<int>(text->alignment);
        const int column = a % 3, row = a / 3; // Align runs left to right, top to bottom
        const auto lines = column == 0   ? TextRenderer::LineAlign::Left
                           : column == 2 ? TextRenderer::LineAlign::Right
                                         : TextRenderer::LineAlign::Center;
        const TextRenderer::Drawn drawn = text_.render(*text, *translations_, size, toSdl(text->color), lines);
        if (!drawn.texture) return;
        float w = static_cast<float>(drawn.width), h = static_cast<float>(drawn.height);
        // The text takes its object's whole scale, an animated one too, as its box does (drawn
        // scaled, so an animation renders no text anew) ...
        const float plain = rect ? rect->rectSize().y * item.canvas->scaleFactor() * pixelScaleY_ : 0;
        if (plain > 0 && std::abs(box.h - plain) > 0.01f) {
            w *= box.h / plain;
            h *= box.h / plain;
        }
        // ... and text wider than its box shrinks to fit it.
        float fitted = 1;
        if (w > box.w && w > 0) {
            fitted = box.w / w;
            h *= fitted;
            w = box.w;
        }
        const float x = column == 0 ? box.x : column == 2 ? box.x + box.w - w : box.x + (box.w - w) * 0.5f;
        const float y = row == 0 ? box.y : row == 2 ? box.y + box.h - h : box.y + (box.h - h) * 0.5f;
        const SDL_FRect dst = place({x, y, w, h});
        copy(drawn.texture, dst, {1, 1, 1, text->color.a}, degrees, centerIn(dst), SDL_FLIP_NONE);
        drawnTexts_.push_back({text, drawn.shown, dst, fitted});
    }
}

} // namespace eng
