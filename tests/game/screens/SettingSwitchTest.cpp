// SPDX-License-Identifier: MIT
// The player's own settings on the start page: each switch shows its stored state, by its words
// and by its look (a lit track with the knob at the right, a grey one with it at the left), a
// missing key reads as the switch's own default, and a press turns it over in the store at once,
// where the setting's reader finds it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/Names.h"
#include "game/screens/DesktopSettings.h"
#include "game/screens/SettingSwitch.h"
#include "scenes/Scenes.h"

namespace testing_game {
namespace {

TEST(SettingSwitch, ShowsTheStoredStateAndAPressTurnsItOver) {
    using Reader = bool (*)(const eng::SettingsStore&);
    const Reader none = nullptr;
    const struct {
        const char* control;
        const char* key;
        std::optional<int> stored; // none: never set
        int gamesPlayed;
        const char* shown;
        int afterPress;
        Reader reader; // what obeys the setting reads it so
    } cases[] = {
        {"RemindersSwitch", "Reminders", std::nullopt, 0, "On", 0, none},
        {"RemindersSwitch", "Reminders", 0, 0, "Off", 1, none},
        {"RemindersSwitch", "Reminders", 1, 0, "On", 0, none},
        {"UsageStatisticsSwitch", "UsageStatistics", std::nullopt, 0, "On", 0, none},
        {"UsageStatisticsSwitch", "UsageStatistics", 0, 0, "Off", 1, none},
        // Any value but 0 is on.
        {"UsageStatisticsSwitch", "UsageStatistics", 7, 0, "On", 0, none},
        // Off until turned on.
        {"FullscreenSwitch", "Fullscreen", std::nullopt, 0, "Off", 1, &game::DesktopSettings::fullscreen},
        {"FullscreenSwitch", "Fullscreen", 1, 0, "On", 0, &game::DesktopSettings::fullscreen},
        {"ReducedMotionSwitch", "ReducedMotion", std::nullopt, 0, "Off", 1, &game::DesktopSettings::reducedMotion},
        {"ReducedMotionSwitch", "ReducedMotion", 1, 0, "On", 0, &game::DesktopSettings::reducedMotion},
        // The aim guide: on for the first three games while the player has not chosen.
        {"AimGuideSwitch", "AimGuide", std::nullopt, 0, "On", 0, &game::DesktopSettings::aimGuide},
        {"AimGuideSwitch", "AimGuide", std::nullopt, 2, "On", 0, &game::DesktopSettings::aimGuide},
        {"AimGuideSwitch", "AimGuide", std::nullopt, 3, "Off", 1, &game::DesktopSettings::aimGuide},
        {"AimGuideSwitch", "AimGuide", 0, 0, "Off", 1, &game::DesktopSettings::aimGuide},
        {"AimGuideSwitch", "AimGuide", 1, 9, "On", 0, &game::DesktopSettings::aimGuide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " stored " + (c.stored ? std::to_string(*c.stored) : "never") + ", " +
                     std::to_string(c.gamesPlayed) + " games");
        eng::Log::setStderrEnabled(false);
        eng::Engine engine;
        if (c.stored) engine.store().setInt(c.key, *c.stored);
        engine.store().setInt(game::key::kGamesPlayed, c.gamesPlayed);
        scenes::registerScenes(engine);
        engine.loadScene(game::kStartPageScene);
        engine.runFrame(1 / 60.f);
        engine.find("SettingsButton")->getComponent<eng::Button>()->click();
        engine.runFrame(1 / 60.f);
        eng::SceneObject* control = engine.find(c.control);
        ASSERT_NE(control, nullptr);
        const auto shown = [&] { return control->findChild("Label")->getComponent<eng::UiText>()->text(); };
        // The look: the track's colour and the knob's end.
        const auto looksOn = [&] {
            const bool lit = control->getComponent<eng::UiImage>()->color == game::SettingSwitch::kOnColor;
            const bool grey = control->getComponent<eng::UiImage>()->color == game::SettingSwitch::kOffColor;
            const float knobAt = control->findChild("Knob")->getComponent<eng::UiRect>()->anchorMin.x;
            EXPECT_NE(lit, grey);
            EXPECT_EQ(knobAt, lit ? 1.0f : 0.0f) << "the knob at the lit track's right end, the grey one's left";
            return lit;
        };
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(looksOn(), std::string(c.shown) == "On");
        if (c.reader) {
            EXPECT_EQ(c.reader(engine.store()), std::string(c.shown) == "On");
        }
        control->getComponent<eng::Button>()->click();
        EXPECT_EQ(engine.store().getInt(c.key), c.afterPress);
        EXPECT_EQ(shown(), c.afterPress ? "On" : "Off");
        EXPECT_EQ(looksOn(), c.afterPress == 1);
        if (c.reader) {
            EXPECT_EQ(c.reader(engine.store()), c.afterPress == 1);
        }
    }
}

// A change made elsewhere (the window's F11 keeps the fullscreen setting) shows on the switch.
TEST(SettingSwitch, FollowsTheStoreWhileShown) {
    eng::Log::setStderrEnabled(false);
    eng::Engine engine;
    scenes::registerScenes(engine);
    engine.loadScene(game::kStartPageScene);
    engine.runFrame(1 / 60.f);
    engine.find("SettingsButton")->getComponent<eng::Button>()->click();
    engine.runFrame(1 / 60.f);
    eng::SceneObject* control = engine.find("FullscreenSwitch");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->findChild("Label")->getComponent<eng::UiText>()->text(), "Off");
    engine.store().setInt(game::key::kFullscreen, 1);
    engine.runFrame(1 / 60.f);
    EXPECT_EQ(control->findChild("Label")->getComponent<eng::UiText>()->text(), "On");
    EXPECT_EQ(control->getComponent<eng::UiImage>()->color, game::SettingSwitch::kOnColor);
}

} // namespace
} // namespace testing_game
