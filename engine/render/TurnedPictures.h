// SPDX-License-Identifier: MIT
// Turned copies of pictures for SDL's software renderer. Each turned draw there makes the
// picture anew: a surface allocated, every pixel interpolated, the surface freed. A turn that
// is drawn on enough frames to repay it (a bow at rest, a flag at the ends of its swing) is
// instead kept as a picture of its own, turned once, and copied straight from then on, pixel
// for pixel as SDL would have drawn it. A drawing whose turn changes every frame (an arrow in
// flight) gets no copies: each would be used a frame or two. Turns are taken in steps that
// move no corner by more than half a pixel, so a sprite that turns back and forth comes back
// to the turns it has kept.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace eng {

class TurnedPictures {
public:
    // Turned copies are kept only where `renderer` is SDL's software renderer.
    explicit TurnedPictures(SDL_Renderer* renderer);
    ~TurnedPictures();
    TurnedPictures(const TurnedPictures&) = delete;
    TurnedPictures& operator=(const TurnedPictures&) = delete;

    // Whether turns are stepped and kept (a software renderer).
    bool active() const { return active_; }
    // SDL's clockwise `degrees` for a picture of w x h pixels turning about `center` (from its
    // top-left corner), taken to the nearest step: a step moves the corner furthest from the
    // centre by at most a pixel, and every quarter turn is a step of its own.
    static double stepped(double degrees, float w, float h, SDL_FPoint center);

    // A drawn size or turning point to a 256th of a pixel: the same sprite drawn again may come
    // out a float's rounding apart, and would not find its kept turn.
    static float snapped(float pixels) { return std::round(pixels * 256) / 256; }

    // Draws what SDL_RenderCopyExF(renderer, texture, nullptr, &dst, degrees, &center, flip)
    // would, with the texture's own tint, from a kept copy; false when it drew nothing and the
    // caller draws it itself: the turn is first seen, or the output is not one a kept copy
    // lands on exactly (a target texture, a scale, a viewport, a blend other than SDL's alpha
    // blend). `texture`'s pixels must not change while it is alive.
    // `drawing` is what is drawn (a sprite's display, a UI image): one whose turn changed on
    // each of its last frames gets no new copies.
    bool draw(SDL_Texture* texture, const SDL_FRect& dst, double degrees, SDL_FPoint center, SDL_RendererFlip flip,
              const void* drawing = nullptr);
    // The texture is about to be destroyed: its turned copies go with it.
    void forget(SDL_Texture* texture);
    // Ends a frame: copies not drawn for a while are freed.
    void endFrame();

    // Turned copies held, and how many were ever made.
    std::size_t kept() const;
    std::size_t made() const { return made_; }
    // Bytes of pixels the kept copies hold; past the limit no new ones are made. The limit is
    // kOutputsOfCopies times the output's own pixels (a turned sprite's pixels grow with the
    // output's), or the one set.
    std::size_t bytes() const { return bytes_; }
    void setByteLimit(std::size_t limit) {
        byteLimit_ = limit;
        limitSet_ = true;
    }
    void setOutputSize(int width, int height);
    static constexpr std::size_t kOutputsOfCopies = 8;

    // A turn is kept once it has been drawn on this many frames: SDL's unblended turn that
    // makes a copy costs about six of its blended turns (it masks the turned corners in three
    // passes), and a copy drawn saves about two thirds of one, so a copy repays itself after
    // about ten frames of use (bench_render's BM_TurnedCopyCosts); a turn seen that often is
    // one held (a bow at rest, an arrow in the target), likely to be drawn as often again.
    static constexpr int kFramesToRepay = 12;
    // At most this many copies are made a frame, so making them adds at most one unblended
    // turn to any frame.
    static constexpr int kMadeAFrame = 1;
    // A drawing whose turn changed on each of its last this many frames is turning.
    static constexpr int kTurningFrames = 4;

private:
    struct Key {
        SDL_Texture* texture;
        int w, h;
        double degrees;
        float cx, cy;
        int flip;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Turned {
        // Seen once so far; made (the copy, null when nothing of the turn shows); or SDL could
        // not make it, and draws the turn itself from then on.
        enum class State { Seen, Made, Failed } state = State::Seen;
        SDL_Texture* copy = nullptr;
        SDL_Rect at{}; // where the copy lands, from the drawn rectangle's whole-pixel corner
        std::uint64_t lastUsed = 0;
        int frames = 0; // frames it was drawn on
    };
    // How a drawing's turn went on the frames it was drawn.
    struct Motion {
        double degrees = 0;
        std::uint64_t frame = 0;
        int changed = 0; // frames in a row on which its turn was not the one before
    };
    // Whether the drawing's turn changed on each of its last frames; notes this frame's turn.
    bool turning(const void* drawing, double degrees);

    // Whether the output is one a kept copy lands on exactly.
    bool drawsExactly() const;
    void make(const Key& key, Turned& turned, SDL_Texture* texture, const SDL_FRect& dst, SDL_FPoint center);
    void release(Turned& turned);

    SDL_Renderer* renderer_;
    bool active_ = false;
    std::unordered_map<Key, Turned, KeyHash> turned_;
    std::unordered_map<const void*, Motion> motions_;
    std::uint64_t frame_ = 1;
    std::size_t made_ = 0;
    int madeThisFrame_ = 0;
    std::size_t bytes_ = 0;
    std::size_t byteLimit_ = kOutputsOfCopies * 1280 * 720 * 4;
    bool limitSet_ = false;
};

} // namespace eng
