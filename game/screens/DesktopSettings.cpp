#include "game/screens/DesktopSettings.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "game/Names.h"
#include "game/screens/KeyBindings.h"

namespace game {

namespace {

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
    if (store.hasKey(key::kAimGuide)) return store.getInt(key::kAimGuide) != 0;
    return store.getInt(key::kGamesPlayed) < kAimGuideFirstGames;
}

bool DesktopSettings::reducedMotion(const eng::SettingsStore& store) { return store.getInt(key::kReducedMotion) != 0; }

const std::vector<std::string>& DesktopSettings::languages() {
    static const std::vector<std::string> codes{"", "en", "de", "fr", "es", "it", "pt_BR"};
    return codes;
}

std::string DesktopSettings::language(const eng::SettingsStore& store) {
    const int place = store.getInt(key::kLanguage);
    const auto& codes = languages();
    return place > 0 && place < static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(place)] : "";
}

void DesktopSettings::chooseLanguage(eng::Engine& engine, const std::string& code) {
    const auto& codes = languages();
    const auto at = std::find(codes.begin(), codes.end(), code);
    if (at == codes.end()) return;
    engine.store().setInt(key::kLanguage, static_cast<int>(at - codes.begin()));
    // A copy: the answer may change the hook.
    if (auto chosen = context(engine).languageChosen) chosen(code);
}

void DesktopSettings::apply() {
    eng::Engine& e = engine();
    const eng::SettingsStore& store = e.store();
    if (seen_.unchanged(store)) return;
    e.soundMix().setLevel(e.audio(), eng::SoundChannel::Music, static_cast<float>(musicVolume(store)) / 100.0f);
    e.soundMix().setLevel(e.audio(), eng::SoundChannel::Effects, static_cast<float>(effectsVolume(store)) / 100.0f);
    e.screen().uiScale = static_cast<float>(uiSize(store)) / 100.0f;
    e.screen().pauseKeys = KeyBindings::keys(store, Action::Pause);
}

} // namespace game
