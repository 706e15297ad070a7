// SPDX-License-Identifier: MIT
// The screens' own rules over scene loads: the ad network starts once however often the
// first screen opens, the menu music follows the sound switch, and every game scene's popup
// takes the catalogue's next promotion video in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/ads/GameStartup.h"
#include "game/promotion/StreamVideo.h"
#include "game/screens/Events.h"
#include "scenes/Scenes.h"
#include "sdk/AdNetwork.h"

namespace testing_game {
namespace {

// Runs the registered scenes in an engine made anew for each test, with no window or device, and
// reads the outcome from components, stored values and captured log lines. Tests that need a
// cached catalogue, a stored index or a setting put it in place before the scene load, since the
// popup takes its title from them at that point. After a load, simulated frames give panels, sound
// and video their time. Scene objects are looked up again after a load instead of being kept
// across it.
constexpr float kFrame = 1.0f / 60.0f;

class ScreensTest : public ::testing::Test {
protected:
    eng::Engine engine;
    eng::LogCapture log;
    // The process id keeps test processes that run at the same time apart. Tests within one
    // process share this path, so the folder is emptied both before and after each of them.
    std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("archery-screens-test-" + std::to_string(::getpid()));

    // Removing a folder that does not exist is no error, so the first test needs no special case.
    // The folder is not made here: tests that write a catalogue create Resources themselves.
    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        std::filesystem::remove_all(dataDir);
        engine.setDataDirectory(dataDir);
        scenes::registerScenes(engine);
    }
    void TearDown() override { std::filesystem::remove_all(dataDir); }

    void load(int index) {
        engine.loadScene(index);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    // A key pressed in one frame and let go in the next.
    void tap(eng::Key key) {
        eng::InputEvent e;
        e.kind = eng::InputEvent::Kind::KeyDown;
        e.key = key;
        engine.queueInput(e);
        frames(1);
        e.kind = eng::InputEvent::Kind::KeyUp;
        engine.queueInput(e);
        frames(1);
    }
    // The button with the keys' focus on any active canvas, by name ("" for none).
    std::string focused() {
        std::string name;
        engine.forEachComponent([&](eng::Component& c) {
            if (auto* canvas = dynamic_cast<eng::Canvas*>(&c); canvas && canvas->isActiveAndEnabled())
                if (eng::Button* b = canvas->focused()) name = b->object().name();
        });
        return name;
    }
};

// The buttons the keys walk on each screen and panel, in order: every one shown and pressable,
// none of a hidden panel, none under an open panel's shade. (The game's revive offer and score
// panel are walked in the one-device game tests.)
TEST_F(ScreensTest, EachScreensFocusOrderHoldsOnlyTheButtonsOnTop) {
    const auto order = [&] {
        std::vector<std::string> names;
        engine.forEachComponent([&](eng::Component& c) {
            auto* canvas = dynamic_cast<eng::Canvas*>(&c);
            if (!canvas || !canvas->isActiveAndEnabled()) return;
            for (eng::Button* b : canvas->focusOrder()) {
                EXPECT_TRUE(b->isActiveAndEnabled() && b->interactable) << b->object().name();
                names.push_back(b->object().name());
            }
        });
        return names;
    };
    using Names = std::vector<std::string>;
    const auto click = [&](const char* name) {
        engine.find(name)->getComponent<eng::Button>()->click();
        frames(90);
    };
    load(game::kStartPageScene);
    frames(120);
    // Where the first Tab lands: the screen's or open panel's first focus.
    const auto firstTab = [&] {
        tap(eng::Key::Tab);
        return focused();
    };
    load(game::kStartPageScene);
    frames(120);
    // Reading order: the row of Play between its two icons, then the bottom row left to right.
    const Names startPage{"HowToPlayButton", "PlayButton",      "ScoresButton",   "SoundOnButton", "RateUsButton",
                          "SettingsButton",  "MoreGamesButton", "FacebookButton", "TwitterButton"};
    EXPECT_EQ(order(), startPage);
    EXPECT_EQ(firstTab(), "PlayButton");
    click("SettingsButton");
    // Two columns, read row by row.
    EXPECT_EQ(order(), (Names{"MusicVolumeSlider", "RemindersSwitch", "EffectsVolumeSlider", "UsageStatisticsSwitch",
                              "UiSizeSlider", "AimUpKey", "FullscreenSwitch", "AimDownKey", "AimGuideSwitch", "DrawKey",
                              "ReducedMotionSwitch", "PauseKey", "LanguageChoice", "CloseSettingsButton"}));
    EXPECT_EQ(firstTab(), "MusicVolumeSlider") << "from the page's focus, now under the shade";
    load(game::kStartPageScene);
    frames(120);
    click("RateUsButton");
    EXPECT_EQ(order(), (Names{"FeedbackButton", "StoreButton", "CloseRateUsButton"}));
    EXPECT_EQ(firstTab(), "FeedbackButton");
    load(game::kStartPageScene);
    frames(120);
    eng::InputEvent back;
    back.kind = eng::InputEvent::Kind::BackDown;
    engine.queueInput(back);
    frames(90);
    EXPECT_EQ(order(), (Names{"QuitButton", "StayButton"})) << "the exit panel of the back key";
    EXPECT_EQ(firstTab(), "StayButton") << "the exit panel's safe choice";
    for (const auto& [index, only] : {std::pair{game::kHowToPlayScene, Names{"BackButton"}},
                                      {game::kScoreScene, Names{"BackButton"}},
                                      {game::kGameScene, Names{"MenuButton", "PauseButton"}}}) {
        load(index);
        frames(60);
        EXPECT_EQ(order(), only) << "scene " << index;
    }
}

// The arrow keys on the start page go where its buttons stand: from Play to the icons beside
// it, from the scores down to the more-games button below them, along the bottom row, back up,
// and nowhere past an edge. In the game the arrows aim the bow, and the HUD's focus stays where Tab put it.
TEST_F(ScreensTest, TheArrowKeysWalkTheStartPageByWhereItsButtonsStand) {
    load(game::kStartPageScene);
    frames(120);
    using eng::Key;
    const struct {
        Key key;
        const char* focused;
    } walk[] = {{Key::Tab, "PlayButton"},       {Key::Left, "HowToPlayButton"}, {Key::Right, "PlayButton"},
                {Key::Right, "ScoresButton"},   {Key::Left, "PlayButton"},      {Key::Up, "PlayButton"},
                {Key::Right, "ScoresButton"},   {Key::Down, "MoreGamesButton"}, {Key::Right, "FacebookButton"},
                {Key::Right, "TwitterButton"},  {Key::Down, "TwitterButton"},   {Key::Left, "FacebookButton"},
                {Key::Left, "MoreGamesButton"}, {Key::Left, "SettingsButton"},  {Key::Up, "HowToPlayButton"},
                {Key::Left, "SoundOnButton"},   {Key::Left, "SoundOnButton"}};
    for (const auto& step : walk) {
        tap(step.key);
        EXPECT_EQ(focused(), step.focused) << "after " << eng::keyName(step.key);
    }

    load(game::kGameScene);
    frames(60);
    tap(Key::Tab);
    ASSERT_EQ(focused(), game::button::kMenu);
    const auto aim = [&] { return engine.find(game::name::kBow)->rotation().euler().z; };
    const float before = aim();
    eng::InputEvent up;
    up.kind = eng::InputEvent::Kind::KeyDown;
    up.key = Key::Up;
    engine.queueInput(up);
    frames(30);
    EXPECT_GT(std::abs(std::remainder(aim() - before, 360.0f)), 10) << "Up aims the bow";
    up.kind = eng::InputEvent::Kind::KeyUp;
    engine.queueInput(up);
    frames(1);
    tap(Key::Right);
    EXPECT_EQ(focused(), game::button::kMenu) << "the arrows move no focus while they aim";
}

// How to play names the controls of what the player last used, and follows a change.
TEST_F(ScreensTest, HowToPlayNamesTheControlsOfTheDeviceLastUsed) {
    const auto firstLine = [&] { return engine.find("StepAimText1")->getComponent<eng::UiText>()->text(); };
    const auto queue = [&](eng::InputEvent::Kind kind, bool fromPad) {
        eng::InputEvent e;
        e.kind = kind;
        e.key = eng::Key::Tab;
        e.fromPad = fromPad;
        engine.queueInput(e);
    };
    load(game::kHowToPlayScene);
    EXPECT_EQ(firstLine(), "Press on the string and drag back") << "the mouse, before anything was used";
    const struct {
        eng::InputEvent::Kind kind;
        bool fromPad;
        const char* line;
    } cases[] = {{eng::InputEvent::Kind::KeyDown, false, "Up and Down aim. Hold Space"},
                 {eng::InputEvent::Kind::KeyUp, true, "The stick aims, the trigger"},
                 {eng::InputEvent::Kind::MouseMove, false, "The stick aims, the trigger"}, // a move is no use
                 {eng::InputEvent::Kind::MouseDown, false, "Press on the string and drag back"},
                 {eng::InputEvent::Kind::Touch, false, "Touch the string and drag back"}};
    for (const auto& c : cases) {
        queue(c.kind, c.fromPad);
        frames(1);
        EXPECT_EQ(firstLine(), c.line);
    }
    queue(eng::InputEvent::Kind::KeyDown, false);
    frames(1);
    load(game::kHowToPlayScene);
    EXPECT_EQ(firstLine(), "Up and Down aim. Hold Space") << "a new screen starts in the last device's words";
}

TEST_F(ScreensTest, TheAdNetworkStartsOnceAndEachStartPageLiftsItsLoadingCanvas) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        load(game::kStartPageScene);
        EXPECT_EQ(engine.find("LoadingCanvas"), nullptr) << "lifted at creation";
        load(game::kGameScene);
    }
    EXPECT_TRUE(sdk::MobileAds::started(engine));
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& l) { return l.rfind("ad network started for", 0) == 0; }),
              1);
    ASSERT_TRUE(game::context(engine).gameStartup);
    EXPECT_EQ(game::context(engine).gameStartup->object().scene(), &engine.persistentScene());
}

TEST_F(ScreensTest, MenuMusicFollowsTheSoundSwitch) {
    load(game::kStartPageScene);
    const auto* events = engine.findComponent<game::Events>();
    ASSERT_NE(events, nullptr);
    const eng::SoundSource& music = *events->menuBackgroundSound.get();
    const struct {
        int volume; // 0: never set
        float heard;
    } cases[] = {{0, 1}, {2, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        if (c.volume != 0) engine.store().setInt("Volume", c.volume);
        frames(1);
        EXPECT_FLOAT_EQ(music.volume, c.heard);
        EXPECT_TRUE(music.isPlaying());
    }
}

TEST_F(ScreensTest, EachGameScenePromotesTheNextCatalogueVideo) {
    std::filesystem::create_directories(dataDir / "Resources");
    std::ofstream(dataDir / "Resources" / "crosspromotion.json") << R"({
        "VideoURL": [{"name": "https://v.example/0.mp4"}, {"name": "https://v.example/1.mp4"},
                     {"name": "https://v.example/2.mp4"}],
        "VideoTITLE": [{"name": "Zero"}, {"name": "One"}, {"name": "Two"}],
        "VideoPackageNAME": [{"name": "com.example.zero"}, {"name": "com.example.one"}, {"name": "com.example.two"}]})";
    load(game::kStartPageScene);
    const struct {
        const char* title;
        int indexAfter;
    } starts[] = {{"Zero", 1}, {"One", 2}, {"Two", 3}, {"Zero", 1}, {"One", 2}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.title);
        load(game::kGameScene);
        ASSERT_TRUE(game::context(engine).streamVideo);
        EXPECT_EQ(game::context(engine).streamVideo->gameTitle->text(), s.title);
        EXPECT_EQ(engine.store().getInt("NextGameIndex"), s.indexAfter);
    }
    // A close without reward steps back: the next game shows the same entry again.
    game::context(engine).streamVideo->videoAdWatchClosedWithoutReward();
    load(game::kGameScene);
    EXPECT_EQ(game::context(engine).streamVideo->gameTitle->text(), "One");
}

// Nothing of the offer may show while the popup is hidden: no text, button or visible image.
TEST_F(ScreensTest, AHiddenPopupShowsNothing) {
    load(game::kGameScene);
    auto& popup = *game::context(engine).streamVideo.get();
    const auto visible = [](const eng::SceneObject& root) {
        std::vector<std::string> shown;
        std::function<void(const eng::SceneObject&)> walk = [&](const eng::SceneObject& o) {
            if (!o.activeInHierarchy()) return;
            const auto* image = o.getComponent<eng::UiImage>();
            if (o.getComponent<eng::UiText>() || o.getComponent<eng::Button>() ||
                (image && image->enabled() && image->color.a > 0))
                shown.push_back(o.name());
            for (const auto& c : o.children()) walk(*c);
        };
        walk(root);
        return shown;
    };
    EXPECT_EQ(visible(popup.object()), std::vector<std::string>{});
    popup.showCrossPromotionVideoPopupUI();
    EXPECT_GE(visible(popup.object()).size(), 6u);
    popup.hideCrossPromotionVideoPopupUI(true);
    EXPECT_EQ(visible(popup.object()), std::vector<std::string>{});
}

// The revive offer is a modal panel: shown over the play screen (the HUD still up), a press
// where the menu control lies beneath (on the offer, which covers it at this shape) leaves the
// game alone, and the keys walk only the offer's own buttons. With the offer hidden the same
// press leaves the game.
TEST_F(ScreensTest, TheReviveOfferKeepsThePlayScreenBeneathItOutOfReach) {
    load(game::kGameScene);
    frames(60);
    auto& popup = *game::context(engine).streamVideo.get();
    auto* hud = engine.find(game::name::kUiCanvas)->getComponent<eng::Canvas>();
    const eng::Button* menu = engine.find(game::button::kMenu)->getComponent<eng::Button>();
    const eng::Vec2 at = menu->object().getComponent<eng::UiRect>()->screenCenter();
    const auto pressMenu = [&] {
        eng::InputEvent e;
        e.kind = eng::InputEvent::Kind::MouseDown;
        e.position = at;
        engine.queueInput(e);
        frames(1);
        e.kind = eng::InputEvent::Kind::MouseUp;
        engine.queueInput(e);
        frames(30); // the menu control's wait is 0.2 s
    };
    popup.showCrossPromotionVideoPopupUI();
    frames(1);
    pressMenu();
    EXPECT_EQ(engine.scene().buildIndex(), game::kGameScene) << "the press beside the offer left the game";
    std::vector<std::string> walked;
    for (const eng::Button* b : hud->focusOrder()) walked.push_back(b->object().name());
    EXPECT_EQ(walked, (std::vector<std::string>{game::button::kVideoPromo, "NoThanks", "WatchNow"}));

    popup.hideCrossPromotionVideoPopupUI(true);
    frames(1);
    pressMenu();
    EXPECT_EQ(engine.scene().buildIndex(), game::kStartPageScene) << "the fixture's press, with no offer up";
}

// A catalogue the popup cannot use promotes as none does; an index outside the entries that
// can be shown (the shortest of the three lists) starts the rotation again.
TEST_F(ScreensTest, ADamagedCatalogueOrAnIndexOutsideItsEntriesFallsBackOrStartsAgain) {
    const std::string three = R"("VideoURL": [{"name": "https://v.example/0.mp4"}, {"name": "https://v.example/1.mp4"},
                                  {"name": "https://v.example/2.mp4"}])";
    const struct {
        const char* name;
        std::string catalogue;
        int indexBefore;
        const char* title; // null: the default promotion
        int indexAfter;
    } cases[] = {
        {"cut short", "{", 1, nullptr, 1},
        {"not JSON", "not JSON at all", 1, nullptr, 1},
        {"no video entry", R"({"VideoURL": []})", 0, nullptr, 0},
        {"titles missing", "{" + three + R"(, "VideoPackageNAME": [{"name": "com.example.zero"}]})", 0, nullptr, 0},
        {"past the shortest list", "{" + three + R"(, "VideoTITLE": [{"name": "Zero"}, {"name": "One"}],
            "VideoPackageNAME": [{"name": "com.example.zero"}, {"name": "com.example.one"}]})",
         2, "Zero", 1},
        {"below 0", "{" + three + R"(, "VideoTITLE": [{"name": "Zero"}, {"name": "One"}, {"name": "Two"}],
            "VideoPackageNAME": [{"name": "a.b.c"}, {"name": "a.b.d"}, {"name": "a.b.e"}]})",
         -1, "Zero", 1},
        {"on the last entry", "{" + three + R"(, "VideoTITLE": [{"name": "Zero"}, {"name": "One"}, {"name": "Two"}],
            "VideoPackageNAME": [{"name": "a.b.c"}, {"name": "a.b.d"}, {"name": "a.b.e"}]})",
         2, "Two", 3},
        // A malformed entry counts as missing: the entries end before it.
        {"the first title a list", "{" + three + R"(, "VideoTITLE": [["Zero"], {"name": "One"}, {"name": "Two"}],
            "VideoPackageNAME": [{"name": "a.b.c"}, {"name": "a.b.d"}, {"name": "a.b.e"}]})",
         0, nullptr, 0},
        {"the second title a number", "{" + three + R"(, "VideoTITLE": [{"name": "Zero"}, {"name": 1}, {"name": "Two"}],
            "VideoPackageNAME": [{"name": "a.b.c"}, {"name": "a.b.d"}, {"name": "a.b.e"}]})",
         1, "Zero", 1},
        {"the last package a bare string", "{" + three + R"(, "VideoTITLE": [{"name": "Zero"}, {"name": "One"},
            {"name": "Two"}], "VideoPackageNAME": [{"name": "a.b.c"}, {"name": "a.b.d"}, "a.b.e"]})",
         2, "Zero", 1},
    };
    std::filesystem::create_directories(dataDir / "Resources");
    load(game::kStartPageScene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dataDir / "Resources" / "crosspromotion.json", std::ios::trunc) << c.catalogue;
        engine.store().setInt("NextGameIndex", c.indexBefore);
        load(game::kGameScene);
        auto& popup = *game::context(engine).streamVideo.get();
        EXPECT_EQ(popup.gameTitle->text(), c.title ? c.title : popup.defaultTitle);
        EXPECT_EQ(engine.store().getInt("NextGameIndex"), c.indexAfter);
        frames(5);
        EXPECT_TRUE(log.contains("Done Preparing Video")) << "a video gets ready, the spinner stops";
        log.lines.clear();
    }
}

// Titles come from outside: one line of at most 80 characters is drawn, cut with an ellipsis;
// a cached catalogue larger than a download may be is not read at all.
TEST_F(ScreensTest, APromotedTitleIsDrawnAsOneShortLine) {
    const struct {
        const char* name;
        std::string title;
        std::string drawn; // empty: the default promotion
    } cases[] = {
        {"80 characters", std::string(80, 'a'), std::string(80, 'a')},
        {"81 characters", std::string(81, 'a'), std::string(79, 'a') + "\u2026"},
        {"a million", std::string(1'000'000, 'b'), std::string(79, 'b') + "\u2026"},
        {"over the catalogue's cap", std::string(2'000'000, 'b'), ""},
        {"ten thousand lines",
         [] {
             std::string t;
             for (int i = 0; i < 10'000; ++i) t += "line\n";
             return t;
         }(),
         "line\u2026"},
        {"wide characters", "\u00e9" + std::string(85, 'x'), "\u00e9" + std::string(78, 'x') + "\u2026"},
    };
    std::filesystem::create_directories(dataDir / "Resources");
    load(game::kStartPageScene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json catalogue = {{"VideoURL", {{{"name", "https://v.example/0.mp4"}}}},
                                    {"VideoTITLE", {{{"name", c.title}}}},
                                    {"VideoPackageNAME", {{{"name", "com.example.zero"}}}}};
        std::ofstream(dataDir / "Resources" / "crosspromotion.json", std::ios::trunc) << catalogue.dump();
        engine.store().setInt("NextGameIndex", 0);
        load(game::kGameScene);
        const auto& popup = *game::context(engine).streamVideo.get();
        EXPECT_EQ(popup.gameTitle->text(), c.drawn.empty() ? popup.defaultTitle : c.drawn);
    }
}

TEST_F(ScreensTest, OfflineThePopupUsesTheBuiltInClipAndLeavesTheRotation) {
    engine.settings()["net.reachable"] = "0";
    engine.store().setInt("NextGameIndex", 2);
    load(game::kGameScene);
    auto& popup = *game::context(engine).streamVideo.get();
    EXPECT_EQ(popup.gameTitle->text(), popup.defaultTitle);
    EXPECT_EQ(engine.store().getInt("NextGameIndex"), 2);
    frames(5);
    EXPECT_TRUE(log.contains("Done Preparing Video"));
    EXPECT_FALSE(popup.watchVideoPopupImage->enabled()) << "ready, but hidden until the offer";
}

} // namespace
} // namespace testing_game
