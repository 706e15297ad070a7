// SPDX-License-Identifier: MIT
#include "engine/render/TextRenderer.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/os/Translations.h"
#include "engine/ui/UiText.h"

namespace eng {

namespace {

// Texts not drawn for this many frames (ten seconds) are freed: a panel's texts that come back
// within a round of play are not rendered again.
constexpr std::uint64_t kUnusedFrames = 600;
// Font sizes kept open at most (a window being resized asks for many); the least recently
// used is closed first.
constexpr std::size_t kFontSizes = 8;
// Larger sizes are drawn at this size and scaled; no HUD needs more.
constexpr int kMaxPixelSize = 1024;

// Fits everything that sets one rendering of a text apart into one number: size in bits 0 to 15,
// red from 16, green from 24, blue from 32, alignment from 40. Size 24 in white, aligned left,
// gives 0xFFFFFF0018. The size must stay below 65536 or it would run into red; callers cap it at
// kMaxPixelSize first. Alpha is left out, so a fading text keeps its key.
std::uint64_t packKey(int pixelSize, SDL_Color c, TextRenderer::LineAlign align) {
    return static_cast<std::uint64_t>(pixelSize) | static_cast<std::uint64_t>(c.r) << 16 |
           static_cast<std::uint64_t>(c.g) << 24 | static_cast<std::uint64_t>(c.b) << 32 |
           static_cast<std::uint64_t>(align) << 40;
}

std::filesystem::path match(FcConfig* config, const char* pattern) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (!pat) return {};
    // Fontconfig expects both substitutions before a match: they fill in the configured rules and
    // defaults that the short pattern leaves open.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pat, &result);
    std::filesystem::path file;
    // The string belongs to the found pattern, so it is copied into the path before that pattern
    // is destroyed.
    FcChar8* name = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &name) == FcResultMatch && name)
        file = reinterpret_cast<const char*>(name);
    if (found) FcPatternDestroy(found);
    FcPatternDestroy(pat);
    return file;
}

} // namespace

// Runs when the last of texts_ and shown_ lets go of the texture. The renderer must still exist
// then, as SDL frees a renderer's textures along with it.
TextRenderer::Texture::~Texture() {
    if (texture) SDL_DestroyTexture(texture);
}

std::filesystem::path TextRenderer::askFontconfig() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    std::filesystem::path file;
    for (const char* pattern : {"DejaVu Sans:bold", "sans-serif"}) {
        file = match(config, pattern);
        std::error_code ec;
        if (!file.empty() && std::filesystem::is_regular_file(file, ec)) break;
        // Without this, a match that is no regular file would be returned after the last pattern.
        file.clear();
    }
    FcConfigDestroy(config);
    return file;
}

std::filesystem::path TextRenderer::findFont() {
    static const std::filesystem::path found = askFontconfig();
    return found;
}

TextRenderer::TextRenderer(SDL_Renderer* renderer, std::filesystem::path fontFile)
    : renderer_(renderer), fontFile_(fontFile.empty() ? findFont() : std::move(fontFile)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::warning(std::string("Text cannot be drawn: ") + TTF_GetError());
}

// Both maps share the textures, so both are emptied to free them. Fonts must be closed before
// TTF_Quit shuts the library down.
TextRenderer::~TextRenderer() {
    shown_.clear();
    texts_.clear();
    for (auto& [size, f] : fonts_) TTF_CloseFont(f.font);
    if (ttfReady_) TTF_Quit();
}

// The font returned is still owned by fonts_, and a later call for another size may close it, so
// it is used at once and not stored.
TTF_Font* TextRenderer::font(int pixelSize) {
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) {
        it->second.lastUsed = frame_;
        return it->second.font;
    }
    if (!ttfReady_ || fontFile_.empty()) {
        if (!warnedFont_) Log::warning("No font was found; text is not drawn");
        warnedFont_ = true;
        return nullptr;
    }
    TTF_Font* f = TTF_OpenFont(fontFile_.c_str(), pixelSize);
    if (!f) {
        if (!warnedFont_) Log::warning("Font " + fontFile_.string() + " cannot be opened: " + TTF_GetError());
        warnedFont_ = true;
        return nullptr;
    }
    // Room is made after the new font has opened, so a failed open closes none of the kept ones.
    if (fonts_.size() >= kFontSizes) {
        auto oldest = std::min_element(fonts_.begin(), fonts_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUsed < b.second.lastUsed;
        });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_[pixelSize] = {f, frame_};
    return f;
}

std::shared_ptr<TextRenderer::Texture> TextRenderer::find(const std::string& text, int pixelSize, SDL_Color color,
                                                          LineAlign align) {
    if (text.empty() || pixelSize < 1) return nullptr;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // Glyphs are rendered opaque; the caller's alpha is no part of the key, so it must not reach
    // the pixels.
    color.a = 255;

    const std::uint64_t key = packKey(pixelSize, color, align);
    // The key is the text, a zero byte and the eight raw bytes of the packed look: "Hi" makes 2 +
    // 1 + 8 = 11 bytes. The tail has a fixed length, so different texts or looks cannot give the
    // same key.
    std::string cacheKey = text;
    cacheKey.push_back('\0');
    cacheKey.append(reinterpret_cast<const char*>(&key), sizeof key);
    if (auto it = texts_.find(cacheKey); it != texts_.end()) {
        it->second->lastUsed = frame_;
        return it->second;
    }

    TTF_Font* f = font(pixelSize);
    if (!f) return nullptr;
    // Alignment is a setting of the font, which texts of the same size share, so it is set before
    // each rendering.
    TTF_SetFontWrappedAlign(f, align == LineAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : align == LineAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap length of 0 breaks lines at newlines only.
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), color, 0);
    ++renders_;
    auto t = std::make_shared<Texture>();
    if (surface) {
        t->texture = SDL_CreateTextureFromSurface(renderer_, surface);
        t->width = surface->w;
        t->height = surface->h;
        SDL_FreeSurface(surface);
    }
    // Nothing is stored on failure, so the next search for this text tries again.
    if (!t->texture) return nullptr;
    SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t->texture, SDL_ScaleModeLinear);
    t->lastUsed = frame_;
    texts_.emplace(std::move(cacheKey), t);
    return t;
}

// The texture is lent: it stays the cache's and must not be destroyed by the caller.
TextRenderer::Drawn TextRenderer::render(const std::string& text, int pixelSize, SDL_Color color, LineAlign align) {
    const auto t = find(text, pixelSize, color, align);
    return t ? Drawn{t->texture, t->width, t->height, {}} : Drawn{};
}

TextRenderer::Drawn TextRenderer::render(const UiText& text, const Translations& translations, int pixelSize,
                                         SDL_Color color, LineAlign align) {
    color.a = 255;
    const HandleId id = text.handleId();
    const std::uint64_t who = static_cast<std::uint64_t>(id.index) << 32 | id.generation;
    // The size is capped as in find, so asking for 1500 and then 2000 gives one key and no new
    // search.
    const std::uint64_t key = packKey(std::min(pixelSize, kMaxPixelSize), color, align);
    Shown& s = shown_[who];
    // frame_ starts at 1, so a lastUsed of 0 marks an entry that shown_ has just created.
    const bool newWords = s.lastUsed == 0 || s.version != text.version() || s.language != translations.version();
    if (newWords) {
        s.version = text.version();
        s.language = translations.version();
        s.words = text.shown(translations);
    }
    // A new size, colour or alignment alone searches again with the kept words, without
    // translating. A null result is kept too, so an empty text is not looked up every frame.
    if (newWords || s.key != key) {
        s.key = key;
        s.texture = find(s.words, pixelSize, color, align);
    }
    s.lastUsed = frame_;
    if (!s.texture) return {};
    // find did not run on this path, so the texture's own stamp is renewed here; otherwise texts_
    // would drop a texture still being drawn.
    s.texture->lastUsed = frame_;
    return {s.texture->texture, s.texture->width, s.texture->height, s.words};
}

void TextRenderer::endFrame() {
    // At frame 700 a text last drawn on frame 100 goes (600), and one drawn on 101 stays (599).
    const auto stale = [this](std::uint64_t lastUsed) { return frame_ - lastUsed >= kUnusedFrames; };
    std::erase_if(shown_, [&](const auto& kv) { return stale(kv.second.lastUsed); });
    std::erase_if(texts_, [&](const auto& kv) { return stale(kv.second->lastUsed); });
    ++frame_;
}

} // namespace eng
