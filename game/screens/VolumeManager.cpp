/*
 * Keeps "Volume" and the two controls in step: the stored value picks the control at the start,
 * and each switch stores its new value and swaps the controls from a sequence.
 */
#include "game/screens/VolumeManager.h"

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/screens/CommonUtil.h"

namespace game {

namespace {
constexpr double kSwitchDelay = 0.5;
}

void VolumeManager::onFirstEnabled() {
    auto& store = engine().store();
    if (!store.hasKey("Volume")) store.setInt("Volume", 1);
    const int value = store.getInt("Volume");
    // A value other than 1 or 2 leaves both controls as the scene has them.
    if (value == 1)
        show(true);
    else if (value == 2)
        show(false);
}

void VolumeManager::show(bool soundOn) {
    if (auto* on = VolumeGO.get()) on->setActive(soundOn);
    if (auto* off = MuteVolumeGO.get()) off->setActive(!soundOn);
}

void VolumeManager::PlayBubblePop() { CommonUtil::PlayBubblePop(bubblePop); }

void VolumeManager::MuteVolume() {
    startSequence(Mute());
    // Stored without waiting for the sequence, so readers of "Volume" see the mute before the
    // controls swap.
    engine().store().setInt("Volume", 2);
}

void VolumeManager::Volume() {
    startSequence(volume_());
    engine().store().setInt("Volume", 1);
}

eng::Sequence VolumeManager::Mute() {
    PlayBubblePop();
    co_await eng::WaitSeconds{kSwitchDelay};
    show(false);
}

eng::Sequence VolumeManager::volume_() {
    PlayBubblePop();
    co_await eng::WaitSeconds{kSwitchDelay};
    show(true);
}

} // namespace game
