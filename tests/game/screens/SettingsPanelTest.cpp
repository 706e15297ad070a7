// SPDX-License-Identifier: MIT
// The settings panel's own controls on the start page: the volume sliders reach the sound layer
// (by the mouse and by the keys, to their ends and no further), the UI size scales every canvas,
// the key binding rows bind the next key (swapping, refusing Escape, Return and Tab), the
// language row stores its choice and calls the one hook that applies it, and the panel keeps
// every control on screen at a large UI size.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/os/Translations.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/DesktopSettings.h"
#include "game/screens/KeyBindings.h"
#include "game/screens/SettingsPanel.h"
#include "scenes/Scenes.h"

namespace testing_game {
namespace {

using Kind = eng::InputEvent::Kind;
constexpr float kFrame = 1.0f / 60.0f;

// The volume each voice was last given, by the clip it plays.
struct Voice {
    std::string clip;
    float volume = 0;
};

class RecordingBackend final : public eng::AudioBackend {
public:
    explicit RecordingBackend(std::map<int, Voice>& voices) : voices_(voices) {}
    int play(const eng::SoundClip& clip, float volume, bool) override {
        voices_[next_] = {clip.name, volume};
        return next_++;
    }
    void stop(int voice) override { voices_.erase(voice); }
    bool isPlaying(int voice) const override { return voices_.count(voice) != 0; }
    void setVolume(int voice, float volume) override { voices_[voice].volume = volume; }
    void advance(float) override {}
    void pauseAll(bool) override {}

private:
    std::map<int, Voice>& voices_;
    int next_ = 1;
};

class SettingsPanelTest : public ::testing::Test {
protected:
    std::map<int, Voice> voices; // outlives the engine, whose sources stop at its end
    eng::Engine engine;

    void SetUp() override {
        eng::Log::setStderrEnabled(false);
        engine.setAudio(std::make_unique<RecordingBackend>(voices));
        scenes::registerScenes(engine);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kFrame);
    }
    // The start page with its settings panel up.
    void open() {
        engine.loadScene(game::kStartPageScene);
        frames(120);
        button(game::button::kSettings).click();
        frames(2);
    }
    eng::Button& button(const char* name) {
        eng::SceneObject* o = engine.find(name);
        if (!o) throw std::runtime_error(std::string("no ") + name);
        return *o->getComponent<eng::Button>();
    }
    std::string label(const char* control) {
        return engine.find(control)->findChild("Label")->getComponent<eng::UiText>()->text();
    }
    void queue(Kind kind, eng::Key key = eng::Key::Up, bool fromPad = false) {
        eng::InputEvent e;
        e.kind = kind;
        e.key = key;
        e.fromPad = fromPad;
        engine.queueInput(e);
    }
    void press(eng::Key key, bool fromPad = false) {
        queue(Kind::KeyDown, key, fromPad);
        frames(1);
        queue(Kind::KeyUp, key, fromPad);
        frames(1);
    }
    void pressBack() {
        queue(Kind::BackDown);
        frames(1);
        queue(Kind::BackUp);
        frames(1);
    }
    eng::Button* focused() {
        eng::Button* found = nullptr;
        engine.forEachComponent([&](eng::Component& c) {
            if (auto* canvas = dynamic_cast<eng::Canvas*>(&c); canvas && canvas->isActiveAndEnabled())
                if (eng::Button* b = canvas->focused()) found = b;
        });
        return found;
    }
    // Walks the keys' focus to the control, as a keyboard player does.
    void focus(const char* control) {
        for (int i = 0; i < 20 && focused() != &button(control); ++i) press(eng::Key::Tab);
        ASSERT_EQ(focused(), &button(control)) << control;
    }
    eng::Vec2 alongTrack(const char* slider, float t) {
        const eng::Rect r = engine.find(slider)->findChild("Track")->getComponent<eng::UiRect>()->screenRect();
        return {r.x + t * r.width, r.y + r.height / 2};
    }
    void mouse(Kind kind, eng::Vec2 at) {
        eng::InputEvent e;
        e.kind = kind;
        e.position = at;
        engine.queueInput(e);
    }
    // The newest voice of the clip.
    std::optional<Voice> newest(const std::string& clip) {
        std::optional<Voice> found;
        for (const auto& [id, v] : voices)
            if (v.clip == clip) found = v;
        return found;
    }
};

TEST_F(SettingsPanelTest, TheVolumeSlidersReachTheSoundLayerAtOnceWhileSoundIsOn) {
    open();
    const std::string music = "menu_music";
    ASSERT_TRUE(newest(music));
    EXPECT_FLOAT_EQ(newest(music)->volume, 1.0f) << "missing: full volume";

    // A press at 30% of the track, dragged to 60%, let go there.
    mouse(Kind::MouseDown, alongTrack(game::button::kMusicVolumeSlider, 0.3f));
    frames(1);
    EXPECT_EQ(engine.store().getInt(game::key::kMusicVolume), 30);
    EXPECT_NEAR(newest(music)->volume, 0.30f, 1e-4f) << "the sounding music follows in the frame of the press";
    mouse(Kind::MouseMove, alongTrack(game::button::kMusicVolumeSlider, 0.6f));
    frames(1);
    mouse(Kind::MouseUp, alongTrack(game::button::kMusicVolumeSlider, 0.6f));
    frames(1);
    EXPECT_EQ(engine.store().getInt(game::key::kMusicVolume), 60);
    EXPECT_EQ(game::DesktopSettings::musicVolume(engine.store()), 60);
    EXPECT_NEAR(newest(music)->volume, 0.60f, 1e-4f);

    // The effects: a click started after the change plays at its level; the music keeps its own.
    focus(game::button::kEffectsVolumeSlider);
    for (int i = 0; i < 6; ++i) press(eng::Key::Left);
    EXPECT_EQ(engine.store().getInt(game::key::kEffectsVolume), 40);
    button(game::button::kFullscreenSwitch).click();
    ASSERT_TRUE(newest("click"));
    EXPECT_NEAR(newest("click")->volume, 0.40f, 1e-4f);
    EXPECT_NEAR(newest(music)->volume, 0.60f, 1e-4f);

    // The sound switch still rules: muted, the music is silent whatever its slider says.
    engine.store().setInt(game::key::kVolume, game::volume::kMuted);
    frames(1);
    EXPECT_FLOAT_EQ(newest(music)->volume, 0.0f);
    engine.store().setInt(game::key::kVolume, game::volume::kOn);
    frames(1);
    EXPECT_NEAR(newest(music)->volume, 0.60f, 1e-4f);
}

// Left and Right step a focused slider by 10 and stop at its ends, for the keyboard and a pad's
// D-pad alike; a value stored outside the ends steps from the end it is past.
TEST_F(SettingsPanelTest, TheKeysStepAFocusedSliderWithinItsEnds) {
    open();
    // Missing, each reads as its default and steps from there.
    focus(game::button::kMusicVolumeSlider);
    press(eng::Key::Left);
    EXPECT_EQ(engine.store().getInt(game::key::kMusicVolume), 90);
    focus(game::button::kUiSizeSlider);
    press(eng::Key::Left);
    EXPECT_FALSE(engine.store().hasKey(game::key::kUiSize)) << "at its end already: nothing to store";
    EXPECT_EQ(game::DesktopSettings::uiSize(engine.store()), 100);

    const struct {
        const char* slider;
        const char* key;
        int stored;
        eng::Key step;
        bool fromPad;
        int after;
    } cases[] = {
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 0, eng::Key::Left, false, 0},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 0, eng::Key::Right, false, 10},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 5, eng::Key::Left, false, 0},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 95, eng::Key::Right, false, 100},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 100, eng::Key::Right, false, 100},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 100, eng::Key::Left, false, 90},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, 250, eng::Key::Left, false, 90},
        {game::button::kMusicVolumeSlider, game::key::kMusicVolume, -7, eng::Key::Right, false, 10},
        {game::button::kEffectsVolumeSlider, game::key::kEffectsVolume, 50, eng::Key::Right, true, 60},
        {game::button::kEffectsVolumeSlider, game::key::kEffectsVolume, 10, eng::Key::Left, true, 0},
        {game::button::kUiSizeSlider, game::key::kUiSize, 110, eng::Key::Left, false, 100},
        {game::button::kUiSizeSlider, game::key::kUiSize, 190, eng::Key::Right, false, 200},
        {game::button::kUiSizeSlider, game::key::kUiSize, 200, eng::Key::Right, false, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slider) + " from " + std::to_string(c.stored) + " " + eng::keyName(c.step) +
                     (c.fromPad ? " (pad)" : ""));
        engine.store().setInt(game::key::kUiSize, 100); // the layout stays put while the focus walks
        focus(c.slider);
        engine.store().setInt(c.key, c.stored);
        frames(1);
        press(c.step, c.fromPad);
        const int inside =
            std::clamp(c.stored, c.key == game::key::kUiSize ? 100 : 0, c.key == game::key::kUiSize ? 200 : 100);
        EXPECT_EQ(engine.store().getInt(c.key), c.after == inside ? c.stored : c.after)
            << "a step that moves nothing stores nothing";
        const auto* value = engine.find((std::string(c.slider) + "Value").c_str());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getComponent<eng::UiText>()->text(), std::to_string(c.after) + "%");
    }
}

// A row waits for the next key after its press: the press's own key is not taken, a key another
// action has is swapped, Return and Tab are not taken, and Escape ends the wait as it was (the
// panel stays up: only a second Escape closes it).
TEST_F(SettingsPanelTest, AKeyRowBindsTheNextKeySwappingAndRefusingTheMenusKeys) {
    open();
    using game::Action;
    using game::KeyBindings;
    const auto keys = [&](Action a) { return KeyBindings::keys(engine.store(), a); };
    EXPECT_EQ(label(game::button::kAimUpKey), "Up / W");
    EXPECT_EQ(label(game::button::kDrawKey), "Space");

    // Space presses the focused row; that Space is not its new key.
    focus(game::button::kAimUpKey);
    press(eng::Key::Space);
    EXPECT_EQ(label(game::button::kAimUpKey), "Press a key");
    EXPECT_EQ(keys(Action::AimUp), (std::vector<eng::Key>{eng::Key::Up, eng::Key::W}));
    press(eng::Key::F);
    EXPECT_EQ(keys(Action::AimUp), std::vector<eng::Key>{eng::Key::F});
    EXPECT_EQ(engine.store().getInt(game::key::kKeyAimUp), static_cast<int>(eng::Key::F) + 1);
    EXPECT_EQ(label(game::button::kAimUpKey), "F");

    // F to aim down: aim up takes aim down's key in exchange.
    button(game::button::kAimDownKey).click();
    frames(1);
    press(eng::Key::F);
    EXPECT_EQ(keys(Action::AimDown), std::vector<eng::Key>{eng::Key::F});
    EXPECT_EQ(keys(Action::AimUp), std::vector<eng::Key>{eng::Key::Down});
    EXPECT_EQ(label(game::button::kAimUpKey), "Down");
    EXPECT_EQ(label(game::button::kAimDownKey), "F");

    // Return and Tab are the menus': the row goes on waiting. Escape ends the wait.
    button(game::button::kPauseKey).click();
    frames(1);
    for (eng::Key menuKey : {eng::Key::Return, eng::Key::Tab}) {
        press(menuKey);
        EXPECT_EQ(label(game::button::kPauseKey), "Press a key") << eng::keyName(menuKey);
    }
    pressBack();
    EXPECT_EQ(label(game::button::kPauseKey), "P");
    EXPECT_EQ(keys(Action::Pause), std::vector<eng::Key>{eng::Key::P});
    EXPECT_FALSE(engine.store().hasKey(game::key::kKeyPause)) << "Escape binds nothing";
    EXPECT_TRUE(engine.find("SettingsPanel")) << "the first Escape only ended the wait";
    press(eng::Key::Q);
    EXPECT_EQ(keys(Action::Pause), std::vector<eng::Key>{eng::Key::P}) << "no longer waiting";

    // A key bound to the pause reaches the window's pause keys in the same frame; while a row
    // waits, the window has none, so the key the player presses is not taken for a pause.
    button(game::button::kPauseKey).click();
    frames(1);
    EXPECT_TRUE(engine.screen().pauseKeys.empty());
    press(eng::Key::Q);
    EXPECT_EQ(engine.screen().pauseKeys, std::vector<eng::Key>{eng::Key::Q});
    pressBack();
    EXPECT_FALSE(engine.find("SettingsPanel")) << "Escape closes the panel when no row waits";
}

TEST(KeyBindings, BindingsReadTheirDefaultsAndRefuseWhatCannotBeBound) {
    eng::Engine engine;
    auto& store = engine.store();
    using game::Action;
    using game::KeyBindings;
    EXPECT_FALSE(KeyBindings::bind(store, Action::Draw, eng::Key::Return));
    EXPECT_FALSE(KeyBindings::bind(store, Action::Draw, eng::Key::Tab));
    EXPECT_FALSE(store.hasKey(game::key::kKeyDraw));
    // Stored values that are no bindable key read as the defaults.
    for (int stored : {0, -3, static_cast<int>(eng::Key::Return) + 1, eng::kKeyCount + 1}) {
        store.setInt(game::key::kKeyDraw, stored);
        EXPECT_EQ(KeyBindings::keys(store, Action::Draw), std::vector<eng::Key>{eng::Key::Space}) << stored;
    }
    // A key of a default pair, taken by another action: that action gives its own key back.
    ASSERT_TRUE(KeyBindings::bind(store, Action::Draw, eng::Key::W));
    EXPECT_EQ(KeyBindings::keys(store, Action::AimUp), std::vector<eng::Key>{eng::Key::Space});
    EXPECT_EQ(KeyBindings::keys(store, Action::Draw), std::vector<eng::Key>{eng::Key::W});
    EXPECT_EQ(KeyBindings::keys(store, Action::AimDown), (std::vector<eng::Key>{eng::Key::Down, eng::Key::S}));
}

TEST_F(SettingsPanelTest, TheLanguageRowStoresItsChoiceAndShowsItAtOnce) {
    std::vector<std::string> applied;
    const auto shown = [&] { applied.push_back(engine.translations().language()); };
    open();
    EXPECT_EQ(label(game::button::kLanguageChoice), "System");
    button(game::button::kLanguageChoice).click();
    frames(1);
    shown();
    EXPECT_EQ(game::DesktopSettings::language(engine.store()), "en");
    EXPECT_EQ(label(game::button::kLanguageChoice), "English");
    // Back round the list with the keys: the system's, then the last.
    focus(game::button::kLanguageChoice);
    press(eng::Key::Left);
    shown();
    press(eng::Key::Left);
    shown();
    EXPECT_EQ(game::DesktopSettings::language(engine.store()), "pt_BR");
    EXPECT_EQ(label(game::button::kLanguageChoice), "Português (Brasil)");
    press(eng::Key::Right);
    shown();
    // "" shows the system's language, whatever this machine's is.
    const std::string system = eng::Translations::systemLanguage(engine.translations().languages(), std::getenv);
    EXPECT_EQ(applied, (std::vector<std::string>{"en", system, "pt_BR", system}));
    // A stored place of no language reads as the system's.
    engine.store().setInt(game::key::kLanguage, 42);
    frames(1);
    EXPECT_EQ(game::DesktopSettings::language(engine.store()), "");
    EXPECT_EQ(label(game::button::kLanguageChoice), "System");
}

// The panel fills the screen's width in its layout for the screen's shape; the UI size
// multiplies the canvases' scale once the drag that sets it ends, as far as each layout keeps
// its room (the menu's 1080x960 units: at 1280x720 it grows by 1.125, in portrait not at all),
// and the panel then still shows every control whole on the screen.
TEST_F(SettingsPanelTest, TheUiSizeScalesTheCanvasesAndThePanelStaysOnScreen) {
    for (const auto& [width, height, growth] : {std::tuple{1280, 720, 1.125f}, std::tuple{720, 1280, 1.0f}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        engine.screen().width = width;
        engine.screen().height = height;
        engine.store().setInt(game::key::kUiSize, 100);
        open();
        // A wide screen takes two columns, a tall one a single column grown to fill its width.
        const auto* panel = engine.find("SettingsPanel")->getComponent<game::SettingsPanel>();
        EXPECT_EQ(panel->twoColumns(), width > height);
        const eng::Rect box = engine.find("SettingsPanel")->findChild("Box")->getComponent<eng::UiRect>()->screenRect();
        EXPECT_GT(box.width, 0.9f * static_cast<float>(width));
        EXPECT_LE(box.width, static_cast<float>(width));
        const float before = button(game::button::kSettings).object().getComponent<eng::UiRect>()->screenRect().width;
        mouse(Kind::MouseDown, alongTrack(game::button::kUiSizeSlider, 0.5f));
        frames(1);
        mouse(Kind::MouseMove, alongTrack(game::button::kUiSizeSlider, 1.0f));
        frames(1);
        EXPECT_EQ(game::DesktopSettings::uiSize(engine.store()), 100) << "stored at the drag's end";
        mouse(Kind::MouseUp, alongTrack(game::button::kUiSizeSlider, 1.0f));
        frames(2);
        EXPECT_EQ(game::DesktopSettings::uiSize(engine.store()), 200);
        const float after = button(game::button::kSettings).object().getComponent<eng::UiRect>()->screenRect().width;
        EXPECT_NEAR(after, growth * before, 0.01f);
        const eng::Rect screen{0, 0, static_cast<float>(width), static_cast<float>(height)};
        for (const char* control :
             {game::button::kMusicVolumeSlider, game::button::kEffectsVolumeSlider, game::button::kUiSizeSlider,
              game::button::kFullscreenSwitch, game::button::kAimGuideSwitch, game::button::kReducedMotionSwitch,
              game::button::kLanguageChoice, "RemindersSwitch", "UsageStatisticsSwitch", game::button::kAimUpKey,
              game::button::kAimDownKey, game::button::kDrawKey, game::button::kPauseKey,
              game::button::kCloseSettings}) {
            const eng::Rect r = button(control).object().getComponent<eng::UiRect>()->screenRect();
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= screen.width && r.y + r.height <= screen.height)
                << control << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
        }
    }
}

} // namespace
} // namespace testing_game
