// SPDX-License-Identifier: MIT
#include "game/screens/CommonUtil.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "game/Names.h"

namespace game {

// Reads the stored sound switch and plays short sounds through temporary objects. An unset switch
// counts as on for music but not for effects, so playOneShotClipAt stays silent until kOn is
// stored.
bool CommonUtil::effectsOn(const eng::SettingsStore& store) { return store.getInt(key::kVolume) == volume::kOn; }

bool CommonUtil::musicOn(const eng::SettingsStore& store) {
    const int value = store.getInt(key::kVolume);
    return value == volume::kOn || value == volume::kUnset;
}

void CommonUtil::playOneShotClipAt(eng::Engine& engine, const eng::SoundClipRef& clip, eng::Vec3 position,
                                   float volume) {
    // Every refusal comes before the holder is created, so a silent call leaves no object behind;
    // the clip check also covers the clip->length read below.
    if (volume == 0 || !clip) return;
    if (!effectsOn(engine.store())) return;
    eng::SceneObject& holder = engine.createObject("one shot audio");
    holder.setPosition(position);
    auto& source = holder.addComponent<eng::SoundSource>();
    source.clip = clip;
    source.volume = volume;
    source.loop = false;
    source.rolloff = eng::SoundSource::Rolloff::Linear;
    source.play();
    // The clip's own length is the holder's lifetime, which fits only because the source does not
    // loop.
    engine.remove(holder, clip->length);
}

void CommonUtil::playBubblePop(eng::Engine& engine, const eng::SoundClipRef& clip) {
    if (clip) playOneShotClipAt(engine, clip, {0, 0, 0}, 1.0f);
}

} // namespace game
