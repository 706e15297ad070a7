// The player's own settings on the start page: each switch shows its stored state (on until
// turned off) and a press turns it over in the store at once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiText.h"
#include "scenes/Scenes.h"

namespace testing_game {
namespace {

TEST(SettingSwitch, ShowsTheStoredStateAndAPressTurnsItOver) {
    const struct {
        const char* control;
        const char* key;
        std::optional<int> stored; // none: never set
        const char* shown;
        int afterPress;
    } cases[] = {
        {"RemindersSwitch", "Reminders", std::nullopt, "On", 0},
        {"RemindersSwitch", "Reminders", 0, "Off", 1},
        {"RemindersSwitch", "Reminders", 1, "On", 0},
        {"UsageStatisticsSwitch", "UsageStatistics", std::nullopt, "On", 0},
        {"UsageStatisticsSwitch", "UsageStatistics", 0, "Off", 1},
        // Any value but 0 is on.
        {"UsageStatisticsSwitch", "UsageStatistics", 7, "On", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " stored " + (c.stored ? std::to_string(*c.stored) : "never"));
        eng::Log::setStderrEnabled(false);
        eng::Engine engine;
        if (c.stored) engine.store().setInt(c.key, *c.stored);
        scenes::registerScenes(engine);
        engine.loadScene(game::kStartPageScene);
        engine.runFrame(1 / 60.f);
        engine.find("SettingsButton")->getComponent<eng::Button>()->click();
        engine.runFrame(1 / 60.f);
        eng::SceneObject* control = engine.find(c.control);
        ASSERT_NE(control, nullptr);
        const auto shown = [&] { return control->findChild("Label")->getComponent<eng::UiText>()->text(); };
        EXPECT_EQ(shown(), c.shown);
        control->getComponent<eng::Button>()->click();
        EXPECT_EQ(engine.store().getInt(c.key), c.afterPress);
        EXPECT_EQ(shown(), c.afterPress ? "On" : "Off");
    }
}

} // namespace
} // namespace testing_game
