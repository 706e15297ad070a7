// SPDX-License-Identifier: MIT
// Every screen and panel drawn in every language of the catalogues, at a landscape and a
// portrait window: each text the frame draws comes from the catalogue of the language shown
// (a text the catalogue lacks is named, so a new one cannot stay English unseen), and lies
// where the player can read it whole: inside its panel picture's inner frame, inside its
// button, inside the window, never shrunk below half its size to fit, and in letters the font
// the game draws with has (no missing-glyph boxes for an accent).
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/screens/Language.h"
#include "scenes/GameAssets.h"
#include "scenes/Scenes.h"
#include "sdk/AdOverlay.h"
#include "sdk/Toast.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

const std::filesystem::path kSourceAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";

// Texts that are no words of the game's, by their object or its button: the promoted game's
// name (from the promotion catalogue) and the ad's close mark.
// The key rows name their keys in the language shown already (a joined "Up / W" has no entry),
// and the language row names each language in its own words, never translated.
const std::set<std::string> kOutsideTexts = {"GameTitle",
                                             "AdCloseButton",
                                             game::button::kAimUpKey,
                                             game::button::kAimDownKey,
                                             game::button::kDrawKey,
                                             game::button::kPauseKey,
                                             game::button::kLanguageChoice};

struct Screen {
    const char* name;
    int scene;
    std::function<void(eng::Engine&)> open; // brings it up once the scene is loaded
};

void activate(eng::Engine& e, const char* name) {
    for (const auto& root : e.scene().roots()) {
        std::function<eng::SceneObject*(eng::SceneObject&)> find = [&](eng::SceneObject& o) -> eng::SceneObject* {
            if (o.name() == name) return &o;
            for (const auto& c : o.children())
                if (auto* f = find(*c)) return f;
            return nullptr;
        };
        if (auto* o = find(*root)) {
            o->setActive(true);
            return;
        }
    }
    FAIL() << "no object " << name;
}

// The player takes up the keys, or a pad: the how-to-play screen names their controls.
void pressUp(eng::Engine& e, bool fromPad) {
    eng::InputEvent down;
    down.kind = eng::InputEvent::Kind::KeyDown;
    down.key = eng::Key::Up;
    down.fromPad = fromPad;
    e.queueInput(down);
    eng::InputEvent up = down;
    up.kind = eng::InputEvent::Kind::KeyUp;
    e.queueInput(up);
}

const Screen kScreens[] = {
    {"start page", game::kStartPageScene, {}},
    {"settings", game::kStartPageScene, [](eng::Engine& e) { activate(e, "SettingsPanel"); }},
    {"rate us", game::kStartPageScene, [](eng::Engine& e) { activate(e, "RateUsPanel"); }},
    {"exit question", game::kStartPageScene, [](eng::Engine& e) { activate(e, game::name::kExitPanel); }},
    {"more games", game::kStartPageScene, [](eng::Engine& e) { activate(e, game::name::kMoreGamesPanel); }},
    {"more games offline", game::kStartPageScene,
     [](eng::Engine& e) {
         activate(e, game::name::kMoreGamesPanel);
         activate(e, game::name::kMoreGamesNoConnection);
     }},
    {"toast", game::kStartPageScene,
     [](eng::Engine& e) { sdk::showToast(e, game::toast::kCannotOpen, game::link::kFacebookPage); }},
    {"long toast", game::kStartPageScene, [](eng::Engine& e) { sdk::showToast(e, game::toast::kCheckInternet); }},
    {"game", game::kGameScene, {}},
    {"revive offer", game::kGameScene, [](eng::Engine& e) { activate(e, "VideoPopup"); }},
    {"score panel", game::kGameScene, [](eng::Engine& e) { activate(e, "ScorePanel"); }},
    {"paused", game::kGameScene, [](eng::Engine& e) { e.screen().pausedByPlayer = true; }},
    {"how to play", game::kHowToPlayScene, {}},
    {"how to play, keys", game::kHowToPlayScene, [](eng::Engine& e) { pressUp(e, false); }},
    {"how to play, pad", game::kHowToPlayScene, [](eng::Engine& e) { pressUp(e, true); }},
    {"how to play, touch", game::kHowToPlayScene,
     [](eng::Engine& e) {
         e.screen().touchPlatform = true;
         e.loadScene(game::kHowToPlayScene);
     }},
    {"scores", game::kScoreScene, {}},
};

// Ads over the game, which the ad network's stand-in puts up.
struct AdScreen {
    const char* name;
    bool rewarded;
    double timer;
};
const AdScreen kAds[] = {{"rewarded ad", true, 1}, {"rewarded ad done", true, 30}, {"interstitial", false, 1}};

// The panel picture's inner frame (as PanelPlacementTest measures it): 6% at the left, right
// and top, 9% at the bottom, in SDL's coordinates (from the top).
SDL_FRect innerFrame(const SDL_FRect& box) {
    return {box.x + 0.06f * box.w, box.y + 0.06f * box.h, 0.88f * box.w, 0.85f * box.h};
}

// An object's rectangle in output pixels, SDL's coordinates (the output is the screen).
SDL_FRect outputRect(const eng::SceneObject& o, int outputHeight) {
    const eng::Rect r = o.getComponent<eng::UiRect>()->screenRect();
    return {r.x, static_cast<float>(outputHeight) - r.y - r.height, r.width, r.height};
}

bool inside(const SDL_FRect& r, const SDL_FRect& frame) {
    constexpr float slack = 1; // pixels of rounding
    return r.x >= frame.x - slack && r.y >= frame.y - slack && r.x + r.w <= frame.x + frame.w + slack &&
           r.y + r.h <= frame.y + frame.h + slack;
}

std::string describe(const SDL_FRect& r) {
    std::ostringstream s;
    s << "(" << static_cast<int>(r.x) << "," << static_cast<int>(r.y) << " " << static_cast<int>(r.w) << "x"
      << static_cast<int>(r.h) << ")";
    return s.str();
}

std::string path(const eng::SceneObject& o) { return o.parent() ? path(*o.parent()) + "/" + o.name() : o.name(); }

// What the text must lie in: its button, else its panel's inner frame, else the window.
std::pair<std::string, SDL_FRect> holder(const eng::SceneObject& text, int width, int height) {
    for (const eng::SceneObject* o = text.parent(); o; o = o->parent()) {
        if (!o->getComponent<eng::UiRect>()) continue;
        if (o->getComponent<eng::Button>()) return {"its button " + o->name(), outputRect(*o, height)};
        if (const auto* image = o->getComponent<eng::UiImage>();
            image && image->sprite && image->sprite == scenes::GameAssets::get().panel)
            return {"the inner frame of its panel " + o->name(), innerFrame(outputRect(*o, height))};
    }
    return {"the window", {0, 0, static_cast<float>(width), static_cast<float>(height)}};
}

// The code points of a UTF-8 text.
std::vector<char32_t> codePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length && i + k < text.size(); ++k)
            point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(point);
        i += length;
    }
    return out;
}

class TranslatedScreens : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override { eng::Log::setStderrEnabled(false); }
    void TearDown() override { eng::Log::setStderrEnabled(true); }

    // Checks every text the last frame drew; the texts the catalogue lacks are gathered.
    void check(RenderWorld& w, const std::string& language, const std::string& where) {
        const eng::Translations& translations = w.engine.translations();
        ASSERT_EQ(translations.language(), language) << "the stored language is not the one shown";
        const auto& drawn = w.renderer->drawnTexts();
        ASSERT_FALSE(drawn.empty()) << where << ": no text drawn";
        for (const auto& d : drawn) {
            if (d.shown.empty()) continue;
            ++texts;
            for (const char32_t c : codePoints(d.shown)) letters.insert(c);
            const eng::SceneObject& o = d.text->object();
            const std::string source = d.text->format().empty() ? d.text->text() : d.text->format();
            const bool outside =
                kOutsideTexts.count(o.name()) || (o.parent() && kOutsideTexts.count(o.parent()->name()));
            if (!outside && !translations.has(source))
                missing.insert("\"" + source + "\" (" + language + ", " + where + ")");
            const auto [what, frame] = holder(o, w.width(), w.height());
            EXPECT_TRUE(inside(d.rect, frame))
                << where << ": \"" << d.shown << "\" " << describe(d.rect) << " is not inside " << what << " "
                << describe(frame) << " (" << path(o) << ")";
            EXPECT_GE(d.fitted, 0.5f) << where << ": \"" << d.shown << "\" is shrunk to " << d.fitted
                                      << " of its size to fit (" << path(o) << ")";
        }
    }

    void play(RenderWorld& w, const std::string& language, int scene) {
        game::storeLanguage(w.engine.store(), language);
        scenes::registerScenes(w.engine);
        w.engine.loadScene(scene);
        w.frame();
    }

    std::set<std::string> missing;
    std::set<char32_t> letters;
    int texts = 0;
};

TEST_P(TranslatedScreens, EveryTextIsTranslatedAndInsideItsPanel) {
    const auto [width, height] = GetParam();
    for (const char* language : game::kLanguages) {
        for (const Screen& screen : kScreens) {
            const std::string where = std::string(language) + " " + screen.name;
            SCOPED_TRACE(where);
            RenderWorld w(width, height, 0, 0, kSourceAssets);
            play(w, language, screen.scene);
            if (screen.open) screen.open(w.engine);
            for (int i = 0; i < 40; ++i) w.frame(); // panels scale in
            check(w, language, where);
        }
        for (const AdScreen& ad : kAds) {
            const std::string where = std::string(language) + " " + ad.name;
            SCOPED_TRACE(where);
            RenderWorld w(width, height, 0, 0, kSourceAssets);
            play(w, language, game::kGameScene);
            sdk::AdOverlay overlay(w.engine);
            overlay.putUp(ad.rewarded, true, {});
            overlay.update(ad.rewarded, ad.timer, 5, 3);
            w.frame();
            check(w, language, where);
        }
    }
    std::string names;
    for (const auto& m : missing) names += "\n  " + m;
    EXPECT_TRUE(missing.empty()) << "texts drawn without a translation (tools/update-po.sh, then translate them, "
                                    "docs/translating.md):"
                                 << names;
    EXPECT_GT(texts, 0);

    // Every letter drawn is in the font the game draws with.
    const std::filesystem::path font = eng::TextRenderer::findFont();
    ASSERT_FALSE(font.empty()) << "no font (tools/setup.sh installs fonts-dejavu-core)";
    ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0) << TTF_GetError();
    TTF_Font* f = TTF_OpenFont(font.c_str(), 24);
    ASSERT_NE(f, nullptr) << TTF_GetError();
    for (const char32_t c : letters)
        EXPECT_TRUE(c == ' ' || TTF_GlyphIsProvided32(f, static_cast<Uint32>(c)))
            << font << " lacks U+" << std::hex << static_cast<unsigned>(c);
    TTF_CloseFont(f);
    EXPECT_TRUE(letters.count(U'\u00FC') && letters.count(U'\u00E7') && letters.count(U'\u00E3'))
        << "ü, ç and ã are among the letters drawn";
}

TEST(TranslatedScreens, AChangeOfLanguageRedrawsTheTextsOnScreenAtOnce) {
    eng::Log::setStderrEnabled(false);
    RenderWorld w(1280, 720, 0, 0, kSourceAssets);
    game::storeLanguage(w.engine.store(), "en");
    scenes::registerScenes(w.engine);
    w.engine.loadScene(game::kGameScene);
    w.frame();
    const auto shownOf = [&](const char* name) {
        for (const auto& d : w.renderer->drawnTexts())
            if (d.text->object().name() == name) return d.shown;
        return std::string("(not drawn)");
    };
    EXPECT_EQ(shownOf(game::name::kScoreText), "Score : 0");
    game::storeLanguage(w.engine.store(), "de");
    game::applyLanguage(w.engine);
    w.frame();
    EXPECT_EQ(shownOf(game::name::kScoreText), "Punkte: 0");
    EXPECT_EQ(shownOf(game::button::kMenu), "(not drawn)") << "the button's label is its child";
    EXPECT_EQ(w.engine.find(game::name::kScoreText)->getComponent<eng::UiText>()->text(), "Score : 0")
        << "the game reads the text as written";
    game::storeLanguage(w.engine.store(), "pt_BR");
    game::applyLanguage(w.engine);
    w.frame();
    EXPECT_EQ(shownOf(game::name::kArrowsText), "Flechas: 10");
    eng::Log::setStderrEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(Windows, TranslatedScreens, ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace rendertest
