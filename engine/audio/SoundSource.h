// SPDX-License-Identifier: MIT
// Plays a sound clip through the engine's audio backend. Sound stops when the component
// is disabled, its object deactivated or removed. A copy of a playing source is silent.
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundMix.h"
#include "engine/core/Component.h"

namespace eng {

class SoundSource : public ComponentOf<SoundSource> {
public:
    // How the sound fades between minDistance and maxDistance from the listener.
    enum class Rolloff { Logarithmic, Linear };

    SoundClipRef clip;                            // what play() plays
    float volume = 1;                             // 0..1, read when a voice starts
    SoundChannel channel = SoundChannel::Effects; // whose level scales it (the music's or the effects')
    bool loop = false;                            // play until stopped
    bool playOnEnable = false;                    // start each time the component becomes enabled
    Rolloff rolloff = Rolloff::Logarithmic;       // distance fade, for backends that place sounds
    float minDistance = 1, maxDistance = 500;     // full volume up to min, silent past max

    // Starts the clip from its beginning, ending this source's earlier voice; without a
    // clip, or on an object not active, nothing plays.
    void play();
    // Ends this source's voice.
    void stop();
    // Whether this source's voice is still sounding.
    bool isPlaying() const;
    // Changes the volume, of the voice playing too.
    void setVolume(float v);

    // Starts the clip when playOnEnable is set.
    void onEnabled() override;
    // The voice ends with the component.
    void onDisabled() override { stop(); }
    void onRemoved() override { stop(); }

private:
    // A backend voice id that copies do not share: a copied source owns no voice.
    struct Voice {
        int id = 0;
        Voice() = default;
        Voice(const Voice&) {}
        Voice& operator=(const Voice&) = delete;
    };
    Voice voice_;
};

} // namespace eng
