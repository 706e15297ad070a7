// SPDX-License-Identifier: MIT
#include "game/screens/DesktopSettings.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/KeyBindings.h"
#include "game/screens/Language.h"

namespace game {

namespace {

// Reads the desktop player's settings from the store and hands the volumes, UI size and pause keys
// to the engine. The static readers hold no state; apply calls them at creation and each frame,
// but stops at once while seen_ finds no new write. A missing number takes its default through
// hasKey, and one out of range is clamped: a stored volume of 130 reads as 100. The language goes
// through chooseLanguage, outside apply.
int readClamped(const eng::SettingsStore& store, const char* key, int low, int high, int missing) {
    return store.hasKey(key) ? std::clamp(store.getInt(key), low, high) : missing;
}

} // namespace

int DesktopSettings::musicVolume(const eng::SettingsStore& store) {
    return readClamped(store, key::kMusicVolume, kMinVolume, kMaxVolume, kMaxVolume);
}

int DesktopSettings::effectsVolume(const eng::SettingsStore& store) {
    return readClamped(store, key::kEffectsVolume, kMinVolume, kMaxVolume, kMaxVolume);
}

int DesktopSettings::uiSize(const eng::SettingsStore& store) {
    return readClamped(store, key::kUiSize, kMinUiSize, kMaxUiSize, kMinUiSize);
}

bool DesktopSettings::fullscreen(const eng::SettingsStore& store) { return store.getInt(key::kFullscreen) == 1; }

bool DesktopSettings::aimGuide(const eng::SettingsStore& store) {
    // hasKey keeps a stored 0, the player's no, apart from a choice never made. Without a choice,
    // 2 games played still gives true and 3 gives false.
    if (store.hasKey(key::kAimGuide)) return store.getInt(key::kAimGuide) != 0;
    return store.getInt(key::kGamesPlayed) < kAimGuideFirstGames;
}

bool DesktopSettings::reducedMotion(const eng::SettingsStore& store) { return store.getInt(key::kReducedMotion) != 0; }

const std::vector<std::string>& DesktopSettings::languages() {
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> all{""};
        all.insert(all.end(), std::begin(kLanguages), std::end(kLanguages));
        return all;
    }();
    return codes;
}

std::string DesktopSettings::language(const eng::SettingsStore& store) { return storedLanguage(store); }

void DesktopSettings::chooseLanguage(eng::Engine& engine, const std::string& code) {
    const auto& codes = languages();
    // An unknown code stops here; storeLanguage would keep it as 0 and so switch the player to the
    // system's language.
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) return;
    // Stored first, as applyLanguage reads the choice back from the store.
    storeLanguage(engine.store(), code);
    applyLanguage(engine);
}

void DesktopSettings::apply() {
    eng::Engine& e = engine();
    const eng::SettingsStore& store = e.store();
    if (seen_.unchanged(store)) return;
    // Stored per cent become fractions: a volume of 50 gives 0.5, a UI size of 150 gives 1.5.
    e.soundMix().setLevel(e.audio(), eng::SoundChannel::Music, static_cast<float>(musicVolume(store)) / 100.0f);
    e.soundMix().setLevel(e.audio(), eng::SoundChannel::Effects, static_cast<float>(effectsVolume(store)) / 100.0f);
    e.screen().uiScale = static_cast<float>(uiSize(store)) / 100.0f;
    e.screen().pauseKeys = KeyBindings::keys(store, Action::Pause);
}

} // namespace game
