// SPDX-License-Identifier: MIT
// Draws the engine's frame with SDL2: the world through the main camera, then every canvas's UI.
// It clears but does not present (a screenshot can follow); destroy it before its SDL renderer.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/SpriteTextures.h"
#include "engine/render/TextRenderer.h"
#include "engine/render/TurnedPictures.h"

namespace eng {

class PhysicsWorld;
class Translations;

class Camera;
class Canvas;
class Component;
class LineDrawing;
class RawImage;
class SceneObject;
class SpriteDisplay;
class UiImage;
class UiText;
class VideoBackend;
struct Color;
struct VideoFrame;

class SdlRenderer : public Renderer {
public:
    // Sprites are read from assetRoot/sprites/<name>.svg; text is drawn in fontFile (empty:
    // the one fontconfig finds).
    SdlRenderer(SDL_Renderer* renderer, std::filesystem::path assetRoot, std::filesystem::path fontFile = {});
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void draw(Engine& engine) override;

    // Names a texture for RawImage components (not owned; null forgets the name). Names not
    // set here may be video players' textures: their newest picture is uploaded when it changed.
    void setRawTexture(std::string name, SDL_Texture* texture);

    // The surface a software renderer made with SDL_CreateSoftwareRenderer draws into: a
    // shade over the whole output is then laid on its pixels directly, as SDL would blend it
    // but several times faster. (A window's software renderer is found without this.)
    void drawsInto(SDL_Surface* surface) { softwareSurface_ = surface; }
    // Whole-output shades laid on the pixels directly so far.
    std::size_t directShades() const { return directShades_; }
    // Called with the colour of each shade laid on the pixels directly: no SDL call draws it,
    // so what follows a frame's SDL calls (a benchmark's recording) learns of it here.
    void onDirectShade(std::function<void(const SDL_Color&)> fn) { directShade_ = std::move(fn); }
    // Turned sprites kept turned on a software renderer, and how many were ever made.
    std::size_t turnsKept() const { return turned_.kept(); }
    std::size_t turnsMade() const { return turned_.made(); }
    // A text the last frame drew: the component, the words in the language shown, where they
    // went in output pixels (SDL's coordinates, from the top left), and how far they were
    // shrunk to fit their rectangle's width (1: not at all).
    struct DrawnText {
        const UiText* text;
        std::string shown;
        SDL_FRect rect;
        float fitted;
    };
    const std::vector<DrawnText>& drawnTexts() const { return drawnTexts_; }

    // Strings rendered with the font so far, and SVG rasterisations (cache misses).
    std::size_t textRenders() const { return text_.textRenders(); }
    std::size_t svgRasterisations() const { return sprites_.rasterisations(); }
    // Pictures are kept in and taken from `cache` (not owned; it outlives the renderer).
    void usePictureCache(PictureCache* cache) { sprites_.useCache(cache); }
    // Of those, the pictures taken from the cache.
    std::size_t picturesFromCache() const { return sprites_.fromCache(); }
    // The bytes of pixels the sprites' textures hold now.
    std::size_t pictureBytes() const { return sprites_.pixelBytes(); }

    // Where a world sprite lands on the output: its rectangle, turn, flips and the point it
    // turns about; not visible when it is too small or wholly off the output.
    struct Placement {
        bool visible = false;
        SDL_FRect dst{};
        float degrees = 0;
        int flip = 0;
        SDL_FPoint center{};
    };
    // Where the last frame drew a world sprite in the main camera's view (what a look at the
    // output would find, without reading pixels).
    Placement drawnPlacement(const SpriteDisplay& display, const Engine& engine) const;

private:
    const PhysicsWorld* physics_ = nullptr; // of the engine being drawn
    float physicsAlpha_ = 0;                // its frame's time past the last physics step
    // One world drawing, in tree order until sorted.
    struct WorldItem {
        int order;
        const SpriteDisplay* sprite;
        const LineDrawing* line;
    };
    // What a component is to the drawing. Found once per component type (its dynamic_cast
    // compares type names across the game's libraries, dozens of times a frame otherwise).
    enum class Kind : std::uint8_t { Other, Sprite, Line, Image, Raw, Text };
    Kind kindOf(const Component& component);
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;
    // One UI drawing with the canvas it belongs to.
    struct UiItem {
        const Component* component;
        const Canvas* canvas;
        Kind kind = Kind::Image;
    };

    void collect(const SceneObject& object, const Canvas* canvas);
    void collectHidden(const SceneObject& object, const Canvas* canvas);
    void prefetchHidden();
    // Where a UI element's rectangle lands in output pixels (SDL's top-left origin).
    SDL_FRect uiBox(const SceneObject& o, const Canvas& canvas) const;
    // Where a UI image is drawn: its box, fitted to the picture's shape if it keeps it.
    SDL_FRect uiImageRect(const UiImage& image, const Canvas& canvas) const;
    void drawItems(const Camera* camera); // clears, then draws the world and the UI collected
    void clear(const Camera* camera);
    // Whether the item is an opaque picture over the whole output, hiding all drawn before it.
    bool coversOutput(const UiItem& item);
    // Whether the picture drawn over dst is opaque and dst holds the whole output.
    bool opaqueOverOutput(const std::string& picture, const SDL_FRect& dst);
    Placement place(const SpriteDisplay& display, const Camera& camera) const;
    // Whether the lowest world sprite (the background) is opaque, unturned and over the whole
    // output, so the frame needs no clear under it.
    bool backgroundCoversOutput(const Camera& camera);
    void drawSprite(const SpriteDisplay& display, const Camera& camera);
    void drawLine(const LineDrawing& line, const Camera& camera);
    void drawUi(const UiItem& item);
    // Draws texture (null: the plain colour) over dst, turned counter-clockwise by
    // degrees about center (relative to dst's top-left corner). `picture`: the drawing (a
    // sprite's display, a UI image) whose texture is one of sprites_, whose pixels never
    // change, so its turns may be kept.
    void copy(SDL_Texture* texture, const SDL_FRect& dst, const Color& tint, float degrees, SDL_FPoint center, int flip,
              const void* picture = nullptr);
    // The keys' focus around a button's picture: a light line on its edge inside a dark one, so
    // it shows on light and dark backgrounds alike; unit is the line's width in pixels.
    void drawFocusRing(const SDL_FRect& around, float unit);

    // A video picture's texture, uploaded again only when the backend has a new picture.
    struct VideoTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t serial = 0;
        bool drawn = false; // this frame; the others are let go at its end
    };
    SDL_Texture* videoTexture(const std::string& name, const VideoFrame& frame);
    void dropUndrawnVideoTextures();

    SDL_Renderer* renderer_;
    TurnedPictures turned_; // before sprites_: it outlives the pictures it keeps turns of
    SpriteTextures sprites_;
    TextRenderer text_;
    // A plain colour over the whole output of a software renderer, blended straight into its
    // pixels; false where SDL must draw it (another renderer, a target texture, a clip).
    bool shadeDirectly(const SDL_Color& c);
    SDL_Surface* softwareSurface_ = nullptr;
    std::size_t directShades_ = 0;
    std::function<void(const SDL_Color&)> directShade_;
    SDL_Texture* white_ = nullptr; // one white pixel: plain rectangles and the missing-picture placeholder
    std::unordered_map<std::string, SDL_Texture*> rawTextures_;
    std::unordered_map<std::string, VideoTexture> videoTextures_;
    const VideoBackend* video_ = nullptr;        // the engine's, while a frame is drawn
    const Translations* translations_ = nullptr; // the engine's, while a frame is drawn
    std::vector<DrawnText> drawnTexts_;
    std::vector<WorldItem> world_;
    std::vector<UiItem> ui_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;

    // This frame's output in pixels, and output pixels per engine screen pixel.
    int outWidth_ = 0, outHeight_ = 0;
    int drawnWidth_ = 0, drawnHeight_ = 0; // the output size of the last frame drawn
    std::vector<UiItem> hidden_;           // UI images hidden this frame, to get ready ahead
    int steadyFrames_ = 0;                 // frames drawn since the output size last changed
    bool covered_ = false;                 // this frame's world and lower UI lie under an opaque picture
    bool noting_ = false;                  // a pass that only notes the pictures to make: nothing is drawn
    float pixelScaleX_ = 1, pixelScaleY_ = 1;
};

} // namespace eng
