// SPDX-License-Identifier: MIT
#include "game/screens/VolumeManager.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {
constexpr double kSwitchDelay = 0.5;
}

// A missing key is written as on before it is read, so the first run leaves a value in the store.
// A number that is neither on nor muted leaves both controls as the scene set them.
void VolumeManager::onFirstEnabled() {
    auto& store = engine().store();
    if (!store.hasKey(key::kVolume)) store.setInt(key::kVolume, volume::kOn);
    const int value = store.getInt(key::kVolume);
    if (value == volume::kOn)
        show(true);
    else if (value == volume::kMuted)
        show(false);
}

void VolumeManager::show(bool soundOn) {
    if (auto* on = volumeGO.get()) on->setActive(soundOn);
    if (auto* off = muteVolumeGO.get()) off->setActive(!soundOn);
}

void VolumeManager::playBubblePop() { CommonUtil::playBubblePop(engine(), bubblePop); }

// The store changes during the click's own call, without waiting for the sequence; only the swap
// of the controls is delayed, so for half a second the old control still shows.
void VolumeManager::muteVolume() {
    startSequence(muteSequence());
    engine().store().setInt(key::kVolume, volume::kMuted);
}

void VolumeManager::unmuteVolume() {
    startSequence(unmuteSequence());
    engine().store().setInt(key::kVolume, volume::kOn);
}

eng::Sequence VolumeManager::muteSequence() {
    playBubblePop();
    co_await eng::WaitSeconds{kSwitchDelay};
    show(false);
}

eng::Sequence VolumeManager::unmuteSequence() {
    playBubblePop();
    // The wait leaves the clicked control up while the pop plays.
    co_await eng::WaitSeconds{kSwitchDelay};
    show(true);
}

} // namespace game
