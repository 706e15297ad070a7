// SPDX-License-Identifier: MIT
// The player's pause screen on the game's own scenes: up exactly while the player has paused
// the game, nothing for the window's own pauses or focus; up before the frame's input is read
// and gone before the next game frame's; one screen for the run, whatever scene it starts in,
// with Menu wherever there is a start page to leave for; drawn over the whole window, dimmed,
// with its two lines in white. The drawn frames are kept
// in the temp folder for a look (archery-pause-*.png).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/KeyBindings.h"
#include "game/screens/PauseScreen.h"
#include "scenes/Scenes.h"
#include "tests/engine/render/RenderFixture.h"

namespace testing_game {
namespace {

using eng::AppEvent;

constexpr float kFrame = 1.0f / 60.0f;

class PauseScreenTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        scenes::registerScenes(engine);
    }
    void load(int index) {
        engine.loadScene(index);
        frames(120); // the start-up's loading canvas lifts
    }
    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    game::PauseScreen* pauseScreen() { return game::context(engine).pauseScreen.get(); }
    bool shown() { return pauseScreen() && pauseScreen()->shown(); }
    // What the window hands over with a still frame: whether the player's pause stands, and
    // the pause or focus change, if any.
    void stillFrame(bool pausedByPlayer, std::optional<AppEvent> event) {
        engine.screen().pausedByPlayer = pausedByPlayer;
        if (event) engine.queueAppEvent(*event);
        frames(1, 0);
    }
    void press(eng::InputEvent::Kind kind, eng::Vec2 at) {
        eng::InputEvent e;
        e.kind = kind;
        e.position = at;
        engine.queueInput(e);
    }
};

// The screen names the key bound to the pause, as it stands at each pause.
TEST_F(PauseScreenTest, NamesThePauseKeyAsItIsBound) {
    load(game::kStartPageScene);
    const auto hint = [&] { return pauseScreen()->screen()->findChild("Hint")->getComponent<eng::UiText>()->text(); };
    stillFrame(true, AppEvent::Pause);
    EXPECT_EQ(hint(), "Press P to play on");
    stillFrame(false, AppEvent::Resume);
    ASSERT_TRUE(game::KeyBindings::bind(engine.store(), game::Action::Pause, eng::Key::Digit3));
    stillFrame(true, AppEvent::Pause);
    EXPECT_EQ(hint(), "Press 3 to play on");
}

// Each row plays the window's steps in turn; the screen is up after a step exactly as asked.
TEST_F(PauseScreenTest, IsUpExactlyWhileThePlayerHasPausedTheGame) {
    struct Step {
        bool pausedByPlayer;
        std::optional<AppEvent> event;
        bool shown;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } rows[] = {
        {"the player's pause, then going on", {{true, AppEvent::Pause, true}, {false, AppEvent::Resume, false}}},
        {"a minimised window, then back", {{false, AppEvent::Pause, false}, {false, AppEvent::Resume, false}}},
        {"the focus lost and back", {{false, AppEvent::Blur, false}, {false, AppEvent::Focus, false}}},
        {"the player's pause kept while minimised",
         {{true, AppEvent::Pause, true}, {true, std::nullopt, true}, {false, AppEvent::Resume, false}}},
        // A minimised window is paused already: the player's pause comes with no pause event.
        {"the player pauses and goes on while minimised",
         {{false, AppEvent::Pause, false},
          {true, std::nullopt, true},
          {false, std::nullopt, false},
          {false, AppEvent::Resume, false}}},
    };
    load(game::kStartPageScene);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            const Step& step = row.steps[i];
            stillFrame(step.pausedByPlayer, step.event);
            EXPECT_EQ(shown(), step.shown) << row.name << ", step " << i + 1;
        }
        frames(2);
        EXPECT_FALSE(shown()) << row.name << ": after the game went on";
    }
}

// A press made with the pause key lands on the screen, not on the menu beneath, and so does the
// back key; the frame that goes on reads its input with the screen gone.
TEST_F(PauseScreenTest, TakesThePausesOwnFrameInputAndLeavesTheResumingFramesAlone) {
    load(game::kStartPageScene);
    eng::Button* play = engine.find("PlayButton")->getComponent<eng::Button>();
    ASSERT_NE(play, nullptr);
    bool clicked = false;
    play->addListener([&] { clicked = true; });
    const eng::Vec2 at = play->object().getComponent<eng::UiRect>()->screenCenter();
    // Whether a press in the frame of the event, released in the next, clicks the play button.
    const auto clickInFrameOf = [&](bool pausedByPlayer, AppEvent event) {
        clicked = false;
        press(eng::InputEvent::Kind::MouseDown, at);
        stillFrame(pausedByPlayer, event);
        press(eng::InputEvent::Kind::MouseUp, at);
        frames(1);
        return clicked;
    };

    ASSERT_TRUE(clickInFrameOf(false, AppEvent::Focus)) << "the fixture's click, with nothing paused";
    EXPECT_FALSE(clickInFrameOf(true, AppEvent::Pause)) << "the press in the pause's frame went through the screen";
    eng::InputEvent back;
    back.kind = eng::InputEvent::Kind::BackDown;
    engine.queueInput(back);
    frames(1, 0);
    EXPECT_FALSE(engine.find(game::name::kExitPanel)) << "the back key went through the screen";
    EXPECT_TRUE(clickInFrameOf(false, AppEvent::Resume)) << "the press in the resuming frame did not reach the menu";
}

// Whatever scene a run starts in has the screen; later scenes' own give way to the first, and the
// screen made at the first pause is the one every later pause shows.
TEST(PauseScreenRun, OneScreenServesTheRunFromAnyFirstScene) {
    eng::LogCapture log;
    eng::Log::setStderrEnabled(false);
    for (int first : {game::kStartPageScene, game::kGameScene, game::kHowToPlayScene, game::kScoreScene}) {
        eng::Engine run;
        scenes::registerScenes(run);
        run.loadScene(first);
        for (int i = 0; i < 10; ++i) run.runFrame(kFrame);
        const auto pause = [&](bool on) {
            run.screen().pausedByPlayer = on;
            run.queueAppEvent(on ? AppEvent::Pause : AppEvent::Resume);
            run.runFrame(0);
        };
        game::PauseScreen* kept = game::context(run).pauseScreen.get();
        ASSERT_NE(kept, nullptr) << "scene " << first;
        pause(true);
        ASSERT_TRUE(kept->shown()) << "scene " << first;
        const eng::SceneObject* screen = kept->screen();
        // Menu leads to the start page, so the start page's pause has none.
        const auto menuShown = [&] { return screen->findChild(game::button::kPauseMenu)->activeSelf(); };
        EXPECT_EQ(menuShown(), first != game::kStartPageScene) << "scene " << first;
        EXPECT_EQ(run.persistentScene().roots().back().get(), screen)
            << "scene " << first << ": the screen is not the last object drawn";
        pause(false);
        for (int next : {game::kGameScene, game::kStartPageScene}) {
            run.loadScene(next);
            run.runFrame(kFrame);
            run.runFrame(kFrame);
            pause(true);
            EXPECT_EQ(game::context(run).pauseScreen.get(), kept) << first << " then " << next;
            EXPECT_EQ(kept->screen(), screen) << first << " then " << next << ": a second screen was made";
            EXPECT_TRUE(kept->shown()) << first << " then " << next;
            EXPECT_EQ(menuShown(), next != game::kStartPageScene) << first << " then " << next;
            pause(false);
        }
    }
}

const std::filesystem::path kSourceAssets =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "assets";

int brightest(const rendertest::Rgb& c) { return std::min({c.r, c.g, c.b}); }

// The start page under the screen: every pixel dimmed to 45 %, the words white over it.
TEST(PauseScreenDraw, DimsTheWholeWindowAndWritesItsTwoLinesInWhite) {
    rendertest::RenderWorld w(1280, 720, 0, 0, kSourceAssets);
    scenes::registerScenes(w.engine);
    w.engine.loadScene(game::kStartPageScene);
    // Undrawn until the start-up's loading canvas has lifted.
    w.engine.setRenderer(nullptr);
    for (int i = 0; i < 120; ++i) w.engine.runFrame(kFrame);
    w.engine.setRenderer(w.renderer.get());
    w.frame();
    const auto shadeSpots = {std::pair{40, 40}, std::pair{640, 200}, std::pair{1240, 690}, std::pair{200, 560}};
    std::vector<rendertest::Rgb> before;
    for (auto [x, y] : shadeSpots) before.push_back(w.at(x, y));
    // The rows through the middle of "Paused" and of "Press P to play on", along their first
    // letters: nothing white there before the pause (the sky, the hills, the play button's rim).
    const int rows[] = {334, 413};
    const auto whitestIn = [&](int y) {
        int best = 0;
        for (int x = 480; x < 600; ++x) best = std::max(best, brightest(w.at(x, y)));
        return best;
    };
    for (int y : rows) ASSERT_LT(whitestIn(y), 200) << "row " << y << " is white before the pause";
    ASSERT_TRUE(eng::saveScreenshot(w.sdl, std::filesystem::temp_directory_path() / "archery-pause-before.png"));

    w.engine.screen().pausedByPlayer = true;
    w.engine.queueAppEvent(AppEvent::Pause);
    w.frame();
    ASSERT_TRUE(eng::saveScreenshot(w.sdl, std::filesystem::temp_directory_path() / "archery-pause-shown.png"));
    std::size_t i = 0;
    for (auto [x, y] : shadeSpots) {
        const rendertest::Rgb was = before[i++], now = w.at(x, y);
        const rendertest::Rgb dimmed{was.r * 45 / 100, was.g * 45 / 100, was.b * 45 / 100};
        EXPECT_TRUE(rendertest::near(now, dimmed, 4)) << "at " << x << "," << y << ": " << now << " from " << was;
    }
    for (int y : rows) EXPECT_GE(whitestIn(y), 245) << "row " << y << " has no white words";
    const auto* screen = game::context(w.engine).pauseScreen->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->findChild("Paused")->getComponent<eng::UiText>()->text(), "Paused");
    EXPECT_EQ(screen->findChild("Hint")->getComponent<eng::UiText>()->text(), "Press P to play on");
}

} // namespace
} // namespace testing_game
