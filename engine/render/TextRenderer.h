// SPDX-License-Identifier: MIT
// Text as textures: SDL2_ttf in the font fontconfig finds (DejaVu Sans Bold, else any sans),
// kept by text, size and colour so unchanged text is not rendered again (alpha applies at draw).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace eng {

class Translations;
class UiText;

class TextRenderer {
public:
    // Lines of a text are laid out against each other like this (the rectangle is the caller's).
    enum class LineAlign { Left, Center, Right };

    // A rendered text; texture is null for an empty text or when there is no font.
    struct Drawn {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::string shown; // a UI text's words in the language shown
    };

    // fontFile empty: the font fontconfig finds.
    explicit TextRenderer(SDL_Renderer* renderer, std::filesystem::path fontFile = {});
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The text at pixelSize in colour (alpha ignored), from the cache or rendered now.
    Drawn render(const std::string& text, int pixelSize, SDL_Color color, LineAlign align);
    // The same for a UI text in the language shown; while its version, the language, the size
    // and the colour hold, not even the cache is searched (nor the text translated again).
    Drawn render(const UiText& text, const Translations& translations, int pixelSize, SDL_Color color, LineAlign align);
    // Ends a frame: frees texts that have not been drawn for a while.
    void endFrame();

    // How many strings have been rendered with the font (cache misses).
    std::size_t textRenders() const { return renders_; }

    // The file fontconfig picks for "DejaVu Sans:bold", else for "sans-serif"; empty if none.
    // Asked once; the answer is kept for the run.
    static std::filesystem::path findFont();
    // The same, asked of fontconfig afresh on the caller's thread.
    static std::filesystem::path askFontconfig();

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        ~Texture();
    };
    struct Font {
        TTF_Font* font = nullptr;
        std::uint64_t lastUsed = 0;
    };
    // What a UI text showed last: reused while version, size, colour and alignment match.
    struct Shown {
        std::uint64_t version = 0;
        std::uint64_t language = 0; // the translations' version
        std::string words;
        std::uint64_t key = 0; // size, colour and alignment packed
        std::shared_ptr<Texture> texture;
        std::uint64_t lastUsed = 0;
    };

    std::shared_ptr<Texture> find(const std::string& text, int pixelSize, SDL_Color color, LineAlign align);
    TTF_Font* font(int pixelSize);

    SDL_Renderer* renderer_;
    std::filesystem::path fontFile_;
    bool ttfReady_ = false;
    bool warnedFont_ = false;
    std::unordered_map<int, Font> fonts_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> texts_;
    std::unordered_map<std::uint64_t, Shown> shown_; // by the UI text's handle id
    std::uint64_t frame_ = 1;
    std::size_t renders_ = 0;
};

} // namespace eng
