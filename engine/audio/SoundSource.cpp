// SPDX-License-Identifier: MIT
#include "engine/audio/SoundSource.h"

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace eng {

// Keeps at most one backend voice per source, with id 0 for none. play() stops the earlier voice
// before it checks the clip and the active state, so a play that is turned down still silences the
// source.
void SoundSource::play() {
    stop();
    if (!clip || !isActiveAndEnabled()) return;
    voice_.id = engine().soundMix().play(engine().audio(), *clip, volume, loop, channel);
}

void SoundSource::stop() {
    if (voice_.id == 0) return;
    engine().soundMix().stop(engine().audio(), voice_.id);
    voice_.id = 0;
}

bool SoundSource::isPlaying() const { return voice_.id != 0 && engine().audio().isPlaying(voice_.id); }

void SoundSource::setVolume(float v) {
    volume = v;
    if (voice_.id != 0) engine().soundMix().setVolume(engine().audio(), voice_.id, v);
}

void SoundSource::onEnabled() {
    if (playOnEnable) play();
}

} // namespace eng
