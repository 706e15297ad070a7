/*
 * Plays short sounds, each on its own temporary object, so overlapping sounds do not share a
 * source.
 */
#include "game/screens/CommonUtil.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"

namespace game {

void CommonUtil::PlayOneShotClipAt(const eng::SoundClipRef& clip, eng::Vec3 postion, float volume) {
    if (volume == 0 || !clip) return;
    eng::Engine& engine = eng::Engine::current();
    // Checked before the holder is created, so a muted game makes no objects.
    if (engine.store().getInt("Volume") != 1) return;
    eng::SceneObject& holder = engine.createObject("one shot audio");
    holder.setPosition(postion);
    auto& source = holder.addComponent<eng::SoundSource>();
    source.clip = clip;
    source.volume = volume;
    source.loop = false;
    source.rolloff = eng::SoundSource::Rolloff::Linear;
    source.play();
    // Removal is delayed by the clip's length; removing the holder at once would take its source
    // away too.
    engine.remove(holder, clip->length);
}

void CommonUtil::PlayBubblePop(const eng::SoundClipRef& clip) {
    if (clip) PlayOneShotClipAt(clip, {0, 0, 0}, 1.0f);
}

} // namespace game
