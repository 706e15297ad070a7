// SPDX-License-Identifier: MIT
// The window follows the player's fullscreen setting: it starts fullscreen when the setting is
// on (or the command line asks), the settings panel's switch reaches it in the frame it is
// turned, a write of anything else asks nothing, and the window's own switch (F11) is kept in the
// setting without being asked back.
#include <gtest/gtest.h>

#include <optional>

#include "app/FullscreenSetting.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/Names.h"
#include "scenes/Scenes.h"

namespace {

TEST(FullscreenSetting, TheWindowFollowsTheSwitchAndKeepsItsOwnSwitchInTheSetting) {
    eng::Log::setStderrEnabled(false);
    eng::Engine engine;
    scenes::registerScenes(engine);
    engine.loadScene(game::kStartPageScene);
    engine.runFrame(1 / 60.f);
    app::FullscreenSetting window(engine.store());
    EXPECT_FALSE(window.atStart(false));
    EXPECT_TRUE(window.atStart(true)) << "--fullscreen";
    EXPECT_EQ(window.follow(engine.store()), std::nullopt);

    engine.find("SettingsButton")->getComponent<eng::Button>()->click();
    engine.runFrame(1 / 60.f);
    engine.find(game::button::kFullscreenSwitch)->getComponent<eng::Button>()->click();
    EXPECT_EQ(window.follow(engine.store()), std::optional<bool>(true));
    EXPECT_EQ(window.follow(engine.store()), std::nullopt) << "asked once";
    engine.store().setInt(game::key::kBestScore, 5);
    EXPECT_EQ(window.follow(engine.store()), std::nullopt) << "another setting's write";
    engine.find(game::button::kFullscreenSwitch)->getComponent<eng::Button>()->click();
    EXPECT_EQ(window.follow(engine.store()), std::optional<bool>(false));

    // F11: the setting keeps the window's state, and the window is not asked again.
    window.switched(engine.store(), true);
    EXPECT_EQ(engine.store().getInt(game::key::kFullscreen), 1);
    EXPECT_EQ(window.follow(engine.store()), std::nullopt);
    // The next start opens fullscreen.
    EXPECT_TRUE(app::FullscreenSetting(engine.store()).atStart(false));
}

} // namespace
