/*
 * Keeps at most one backend voice per source, with id 0 meaning none: play() ends the old voice
 * before it asks for a new one, and the other calls reach the backend only while an id is held.
 */
#include "engine/audio/SoundSource.h"

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace eng {

void SoundSource::play() {
    stop();
    if (!clip || !isActiveAndEnabled()) return;
    voice_.id = engine().audio().play(*clip, volume, loop);
}

void SoundSource::stop() {
    if (voice_.id == 0) return;
    engine().audio().stop(voice_.id);
    voice_.id = 0;
}

bool SoundSource::isPlaying() const { return voice_.id != 0 && engine().audio().isPlaying(voice_.id); }

void SoundSource::setVolume(float v) {
    volume = v;
    if (voice_.id != 0) engine().audio().setVolume(voice_.id, v);
}

void SoundSource::onEnabled() {
    if (playOnEnable) play();
}

} // namespace eng
