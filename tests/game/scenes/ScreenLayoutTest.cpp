// SPDX-License-Identifier: MIT
// Every screen and panel the player meets, laid out at window shapes from portrait to 32:9:
// any two buttons the player can reach stand at least 12 pixels apart, every picture, text and
// button lies inside the window, the HUD's texts are no smaller in portrait than at 1280x720,
// and at the wide shapes the HUD stays by the play field instead of the window's far corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/play/GameManager.h"
#include "game/promotion/StreamVideo.h"
#include "scenes/Scenes.h"

namespace {

using eng::Rect;
using eng::SceneObject;

constexpr float kMinimumGap = 12; // pixels between two buttons

struct Shape {
    int width, height;
};
// Portrait, 16:9, 21:9 and 32:9, then square, 4:3, a tall phone and 16:10.
constexpr Shape kShapes[] = {{720, 1280},  {1280, 720}, {2560, 1080}, {3840, 1080},
                             {1000, 1000}, {1024, 768}, {1080, 2400}, {1920, 1200}};

std::string describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height)) + ")";
}

// The space between two rectangles: along the axis they are apart on, the larger; below zero
// when they overlap.
float gapBetween(const Rect& a, const Rect& b) {
    const float x = std::max(a.x, b.x) - std::min(a.x + a.width, b.x + b.width);
    const float y = std::max(a.y, b.y) - std::min(a.y + a.height, b.y + b.height);
    return std::max(x, y);
}

void forEachShown(const SceneObject& o, const std::function<void(const SceneObject&)>& fn) {
    if (!o.activeInHierarchy()) return;
    fn(o);
    for (const auto& c : o.children()) forEachShown(*c, fn);
}

// Every shown object, of the scene and of what outlives it (the pause screen).
void forEachShown(eng::Engine& e, const std::function<void(const SceneObject&)>& fn) {
    for (eng::Scene* scene : {&e.scene(), &e.persistentScene()})
        for (const auto& root : scene->roots()) forEachShown(*root, fn);
}

// A screen as the player comes to it: a scene, then what opens over it.
struct Screen {
    const char* name;
    int scene;
    std::function<void(eng::Engine&)> open; // may be empty
    bool hasButtons = true;
};

SceneObject* findIn(SceneObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (const auto& c : o.children())
        if (SceneObject* found = findIn(*c, name)) return found;
    return nullptr;
}

// Brings up a panel of the scene, shown or not.
void show(eng::Engine& e, const char* name) {
    SceneObject* o = nullptr;
    for (const auto& root : e.scene().roots())
        if (!o) o = findIn(*root, name);
    ASSERT_NE(o, nullptr) << name;
    o->setActive(true);
}

// The more-games panel with its grid filled as a catalogue of five games fills it: copies of
// the button template in the grid's content.
void showGrid(eng::Engine& e) {
    show(e, game::name::kMoreGamesPanel);
    SceneObject* content = e.find("MoreGamesContent");
    SceneObject* loading = e.find("MoreGamesLoading");
    SceneObject* prototype = nullptr;
    for (const auto& root : e.scene().roots())
        if (!prototype) prototype = findIn(*root, "MoreGamesButtonTemplate");
    ASSERT_TRUE(content && prototype);
    if (loading) loading->setActive(false);
    for (int i = 0; i < 5; ++i) {
        SceneObject& button = e.instantiate(*prototype);
        button.setName("Game" + std::to_string(i));
        button.findChild("Name")->getComponent<eng::UiText>()->setText("Game " + std::to_string(i));
        button.setParent(content, true);
        button.setLocalScale({1, 1, 1});
        button.setActive(true);
    }
}

const std::vector<Screen>& screens() {
    static const std::vector<Screen> all = {
        {"start page", game::kStartPageScene, {}},
        {"settings", game::kStartPageScene, [](eng::Engine& e) { show(e, "SettingsPanel"); }},
        {"rate us", game::kStartPageScene, [](eng::Engine& e) { show(e, "RateUsPanel"); }},
        {"more games", game::kStartPageScene, [](eng::Engine& e) { show(e, game::name::kMoreGamesPanel); }},
        {"more games with its grid", game::kStartPageScene, showGrid},
        // The back key brings up the exit question over the more-games panel.
        {"exit over more games", game::kStartPageScene,
         [](eng::Engine& e) {
             show(e, game::name::kMoreGamesPanel);
             show(e, game::name::kExitPanel);
         }},
        {"how to play", game::kHowToPlayScene, {}},
        {"score screen", game::kScoreScene, {}},
        {"game", game::kGameScene, {}},
        {"revive popup", game::kGameScene,
         [](eng::Engine& e) { game::context(e).streamVideo->showCrossPromotionVideoPopupUI(); }},
        {"score panel", game::kGameScene, [](eng::Engine& e) { game::context(e).gameManager->showGameOver(); }},
        {"rate us over the score panel", game::kGameScene,
         [](eng::Engine& e) {
             game::context(e).gameManager->showGameOver();
             game::context(e).gameManager->showRateUs();
         }},
        {"pause", game::kGameScene, [](eng::Engine& e) { e.screen().pausedByPlayer = true; }, true},
        // The player's largest UI size: each canvas grows only as far as its layout has room.
        {"start page at UI size 200%", game::kStartPageScene, [](eng::Engine& e) { e.screen().uiScale = 2; }},
        {"how to play at UI size 200%", game::kHowToPlayScene, [](eng::Engine& e) { e.screen().uiScale = 2; }},
        {"game at UI size 200%", game::kGameScene, [](eng::Engine& e) { e.screen().uiScale = 2; }},
    };
    return all;
}

// Loads the screen at the shape and lets what opens settle (panels scale in over 0.25 s).
void lay(eng::Engine& e, const Shape& s, const Screen& screen) {
    e.screen().width = s.width;
    e.screen().height = s.height;
    scenes::registerScenes(e);
    e.loadScene(screen.scene);
    for (int i = 0; i < 90; ++i) e.runFrame(1.0f / 60);
    if (SceneObject* loading = e.find("LoadingCanvas")) loading->setActive(false);
    if (screen.open) screen.open(e);
    for (int i = 0; i < 40; ++i) e.runFrame(1.0f / 60);
}

// The buttons the player can reach on every canvas up: those the keys walk (shown, not under
// a panel's shade or another button).
std::vector<eng::Button*> reachableButtons(eng::Engine& e) {
    std::vector<const eng::Canvas*> canvases;
    forEachShown(e, [&](const SceneObject& o) {
        if (const auto* canvas = o.getComponent<eng::Canvas>(); canvas && canvas->isActiveAndEnabled())
            canvases.push_back(canvas);
    });
    // A modal canvas up (the pause screen) leaves the others out of reach.
    const auto modal = std::find_if(canvases.begin(), canvases.end(), [](const eng::Canvas* c) { return c->modal; });
    if (modal != canvases.end()) canvases = {*modal};
    std::vector<eng::Button*> buttons;
    for (const eng::Canvas* canvas : canvases)
        for (eng::Button* b : canvas->focusOrder()) buttons.push_back(b);
    return buttons;
}

const eng::Canvas* canvasOf(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const auto* canvas = p->getComponent<eng::Canvas>()) return canvas;
    return nullptr;
}

// Pixels high that a text is drawn at.
float drawnTextSize(const SceneObject& o) {
    const auto* rect = o.getComponent<eng::UiRect>();
    const auto* text = o.getComponent<eng::UiText>();
    const float perUnit = rect->rectSize().y > 0 ? rect->screenRect().height / rect->rectSize().y : 0;
    return text->fontSize * perUnit;
}

TEST(ScreenLayout, ButtonsStandApartAndEverythingShowsInsideTheWindowAtEveryShape) {
    eng::Log::setStderrEnabled(false);
    for (const Shape& s : kShapes) {
        for (const Screen& screen : screens()) {
            SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " " + screen.name);
            eng::Engine e;
            ASSERT_NO_FATAL_FAILURE(lay(e, s, screen));

            const std::vector<eng::Button*> buttons = reachableButtons(e);
            EXPECT_EQ(buttons.empty(), !screen.hasButtons);
            for (std::size_t i = 0; i < buttons.size(); ++i)
                for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                    const Rect a = buttons[i]->object().getComponent<eng::UiRect>()->screenRect();
                    const Rect b = buttons[j]->object().getComponent<eng::UiRect>()->screenRect();
                    EXPECT_GE(gapBetween(a, b), kMinimumGap)
                        << buttons[i]->object().name() << " " << describe(a) << " and " << buttons[j]->object().name()
                        << " " << describe(b);
                }

            const Rect window{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
            constexpr float slack = 0.5f;
            forEachShown(e, [&](const SceneObject& o) {
                const auto* rect = o.getComponent<eng::UiRect>();
                const auto* image = o.getComponent<eng::UiImage>();
                const auto* raw = o.getComponent<eng::RawImage>();
                const auto* text = o.getComponent<eng::UiText>();
                const auto* button = o.getComponent<eng::Button>();
                const bool drawn = (image && image->isActiveAndEnabled()) || (raw && raw->isActiveAndEnabled()) ||
                                   (text && text->isActiveAndEnabled() && !text->text().empty()) ||
                                   (button && button->isActiveAndEnabled());
                if (!rect || !drawn) return;
                const Rect r = rect->screenRect();
                EXPECT_TRUE(r.x >= -slack && r.y >= -slack && r.x + r.width <= window.width + slack &&
                            r.y + r.height <= window.height + slack)
                    << o.name() << " " << describe(r) << " leaves the window";
                // Where the window's short side is its height and the layout's 1920x1080 fits
                // whole, nothing shrinks to fit: every piece shows at the canvas's own scale
                // (a larger UI size may fit what it grows by shrinking it back).
                if (s.width * 9 >= s.height * 16 && rect->rectSize().y > 0 && e.screen().uiScale == 1) {
                    const auto* canvas = canvasOf(o);
                    ASSERT_NE(canvas, nullptr) << o.name();
                    EXPECT_NEAR(r.height / rect->rectSize().y, canvas->scaleFactor(), 1e-3f)
                        << o.name() << " " << describe(r) << " is drawn smaller than its canvas";
                }
            });
        }
    }
}

TEST(ScreenLayout, TheHudIsAsLargeInPortraitAndKeepsToThePlayFieldWhenWide) {
    eng::Log::setStderrEnabled(false);
    const Screen& game = *std::find_if(screens().begin(), screens().end(),
                                       [](const Screen& s) { return std::string(s.name) == "game"; });
    const char* const texts[] = {game::name::kScoreText, game::name::kArrowsText};
    std::map<int, std::map<std::string, float>> sizeAt; // by window height, then text
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        eng::Engine e;
        ASSERT_NO_FATAL_FAILURE(lay(e, s, game));
        for (const char* t : texts) sizeAt[s.width][t] = drawnTextSize(*e.find(t));
        sizeAt[s.width]["Menu"] = drawnTextSize(*e.find(game::button::kMenu)->findChild("Label"));

        // The play field: what the camera keeps in view across (the bow with its pull, every
        // place of the target), as screen pixels.
        const eng::Camera* camera = e.mainCamera();
        ASSERT_NE(camera, nullptr);
        const float half = camera->minimumViewWidth / 2, cx = camera->object().position().x;
        const float left = camera->worldToScreen({cx - half, 0, 0}).x;
        const float right = camera->worldToScreen({cx + half, 0, 0}).x;
        // The HUD reaches no further beyond the field's sides than a tenth of the window's
        // height (at 16:9 its corners are the window's).
        const float reach = 0.1f * static_cast<float>(s.height);
        for (const char* name :
             {game::name::kScoreText, game::name::kArrowsText, game::name::kLife1, game::name::kLife3, "MenuButton"}) {
            const Rect r = e.find(name)->getComponent<eng::UiRect>()->screenRect();
            EXPECT_GE(r.x, left - reach) << name << " " << describe(r) << ", the field from " << left;
            EXPECT_LE(r.x + r.width, right + reach) << name << " " << describe(r) << ", the field to " << right;
        }
    }
    for (const auto& [text, landscape] : sizeAt[1280]) {
        EXPECT_GE(sizeAt[720][text], landscape - 0.01f) << text << " in portrait";
        EXPECT_GE(landscape, 24) << text << " at 1280x720";
    }
}

} // namespace
