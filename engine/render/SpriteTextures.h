// SPDX-License-Identifier: MIT
// Sprite pictures as textures: each SVG rasterised at the size it is drawn and kept while that
// size holds; a size that keeps changing (an animation, a resize) gets stepped sizes instead.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/PictureCache.h"
#include "engine/render/PictureDecode.h"

namespace eng {

class SpriteTextures {
public:
    // Pictures are the ones held in memory under their name (PictureLibrary::shared()), else
    // read from spriteDir/<name>.svg.
    SpriteTextures(SDL_Renderer* renderer, std::filesystem::path spriteDir);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // A texture of the named sprite to draw at width x height pixels, or null when its SVG
    // is missing or unreadable (one warning per name).
    SDL_Texture* get(const std::string& name, int width, int height);
    // Ends a frame: frees textures that have not been drawn for a while. A frame whose world
    // was covered (a full-window ad) does not count: what lies beneath comes back as it was.
    void endFrame(bool counted = true);

    // While gathering, get() notes the pictures it would have to rasterise and returns null
    // for them; makeGathered() then rasterises them all at once on several threads. A frame
    // that needs many new pictures (the first, one after a resize) is drawn that way.
    void setGathering(bool gathering) { gathering_ = gathering; }
    std::size_t gathered() const { return gathered_.size(); }
    void makeGathered();

    // Gets a picture ready ahead of its first drawing (a hidden panel's) on a thread of its
    // own, one at a time; a texture made so is kept while it is still asked for.
    // Drawing it before it is done waits for that thread instead of rasterising again.
    void prefetch(const std::string& name, int width, int height);
    // The most pixel bytes one picture made ahead may take (a larger one waits for its
    // drawing); the output's own size keeps a prefetch within what a frame already holds.
    void setPrefetchBudget(std::size_t bytes) { prefetchBudget_ = bytes; }
    // Takes in the pictures made ahead; called once a frame.
    void adoptPrefetched();

    // How many times an SVG has been rasterised.
    std::size_t rasterisations() const { return rasterisations_; }
    // The bytes of pixels the textures held now take.
    std::size_t pixelBytes() const;
    // Pictures kept from an earlier start are taken from `cache` (not owned; null: none), and
    // the ones made are handed to it. How many were taken from it so far.
    void useCache(PictureCache* cache) { cache_ = cache; }
    // The colour of a picture that is one colour all over (a panel's shade, a plain backing),
    // which may then be drawn as a plain rectangle of that colour.
    std::optional<SDL_Color> uniformColor(SDL_Texture* texture) const;
    std::size_t fromCache() const { return fromCache_; }
    // Called with each texture just before it is destroyed (what was made from it goes too).
    void onDrop(std::function<void(SDL_Texture*)> fn) { onDrop_ = std::move(fn); }

    // The stepped size for a changing drawn size: multiples of 8 up to 64, then steps of an
    // eighth of the power of two below (at most 12.5% larger than asked).
    static int bucket(int pixels);

private:
    struct Made {
        SDL_Texture* texture;
        int width, height; // the size asked for (the picture's own aspect may leave it smaller)
        std::uint64_t lastUsed;
    };
    struct Picture {
        std::string svg;       // file contents, read once (an SVG held in memory: its bytes)
        PictureDataRef memory; // the picture held in memory (PictureLibrary) it came from, if any
        bool missing = false;
        std::vector<Made> sizes;
        int lastWidth = 0, lastHeight = 0; // the size asked for most recently
        std::uint64_t sizeSince = 0;       // the frame that size was first asked for
    };

    struct Wanted {
        std::string name;
        int width, height;
    };

    Picture& picture(const std::string& name);
    // The size a drawing of width x height gets, within the renderer's largest texture.
    std::pair<int, int> limited(int width, int height) const;
    // A prefetched picture of that size, waited for; null when none is on its way.
    SDL_Texture* takePrefetched(Picture& p, const std::string& name, int width, int height);
    SDL_Texture* make(Picture& picture, const std::string& name, int width, int height);
    // Whether the picture is rasterised from SVG text (else decoded from memory, a PNG).
    static bool fromSvg(const Picture& p) { return !p.memory || p.memory->kind == PictureKind::Svg; }
    // The picture at width x height pixels (any thread), whatever it was made from.
    static SDL_Surface* rasterise(const std::string& svg, const PictureDataRef& memory, int width, int height);
    // The same through the cache: kept from an earlier start, or made and handed to it.
    static SDL_Surface* madeOrKept(PictureCache* cache, const std::string& svg, const PictureDataRef& memory, int width,
                                   int height, bool& kept);
    // Turns a rasterised picture into a texture (the renderer's thread).
    SDL_Texture* adopt(Picture& picture, const std::string& name, int width, int height, SDL_Surface* surface);

    SDL_Renderer* renderer_;
    // The renderer's own pixel format with alpha: pictures are converted to it once, when made,
    // so drawing them copies rows instead of converting every pixel every frame.
    Uint32 nativeFormat_ = SDL_PIXELFORMAT_ARGB8888;
    std::filesystem::path dir_;
    std::unordered_map<std::string, Picture> pictures_;
    std::uint64_t frame_ = 1;
    std::size_t rasterisations_ = 0;
    std::unordered_map<SDL_Texture*, SDL_Color> uniform_; // the pictures of one colour
    void drop(SDL_Texture* texture);
    std::function<void(SDL_Texture*)> onDrop_;
    PictureCache* cache_ = nullptr;
    std::size_t fromCache_ = 0;
    int maxSize_ = 8192;
    bool gathering_ = false;
    std::vector<Wanted> gathered_;
    struct Ahead {
        std::string name;
        int width, height;
        std::future<std::pair<SDL_Surface*, bool>> surface; // the picture, and whether it was kept
    };
    std::vector<Ahead> ahead_;
    std::size_t prefetchBudget_ = std::size_t{1920} * 1080 * 4;
};

} // namespace eng
