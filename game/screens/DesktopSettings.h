// SPDX-License-Identifier: MIT
// The desktop player's settings in force: the music and effects volumes reach the sound mix
// (they scale what plays while the sound switch is on), the UI size every canvas's scale, and
// the pause key's binding the window. Each frame it looks whether the store was written since
// its last look and applies it all again, so a change (the settings panel, a script's
// `settings set`) is in force in the frame it is made, before anything is drawn. Every scene
// carries one. The readers here are the one way to read each of these settings.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/store/SettingsStore.h"

namespace eng {
class Engine;
}

namespace game {

class DesktopSettings : public eng::ComponentOf<DesktopSettings> {
public:
    static constexpr int kMinVolume = 0, kMaxVolume = 100;
    static constexpr int kMinUiSize = 100, kMaxUiSize = 200;
    // Games finished with the aim guide on while the player has not chosen.
    static constexpr int kAimGuideFirstGames = 3;

    // 0..100 (missing: 100; a stored value outside is brought inside).
    static int musicVolume(const eng::SettingsStore& store);
    static int effectsVolume(const eng::SettingsStore& store);
    // 100..200 per cent (missing: 100).
    static int uiSize(const eng::SettingsStore& store);
    // Whether the window should be fullscreen (missing: no).
    static bool fullscreen(const eng::SettingsStore& store);
    // The aim guide: as the player chose, else on for the first three games.
    static bool aimGuide(const eng::SettingsStore& store);
    // No bursts, flashes or shakes (missing: they show).
    static bool reducedMotion(const eng::SettingsStore& store);

    // The languages the player can choose, by their codes; "" first: the system's.
    static const std::vector<std::string>& languages();
    // The chosen language's code ("": the system's, also for a stored value of no language).
    static std::string language(const eng::SettingsStore& store);
    // Stores the language and shows it at once (storeLanguage, applyLanguage).
    static void chooseLanguage(eng::Engine& engine, const std::string& code);

    void onCreate() override { apply(); }
    void onFrame() override { apply(); }

private:
    void apply();
    eng::SettingsStore::Seen seen_;
};

} // namespace game
