// SPDX-License-Identifier: MIT
#include "engine/audio/SoundMix.h"

#include <algorithm>

#include "engine/audio/AudioBackend.h"

namespace eng {

// Keeps each voice's own volume apart from its channel's level and sends the backend their
// product, so a level change can rescale a voice without losing the volume its source asked for. A
// voice of 0.5 on a channel set to 0.4 is sent 0.2. Ended voices are dropped only during a level
// change.
void SoundMix::setLevel(AudioBackend& audio, SoundChannel channel, float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    if (levels_[index(channel)] == level) return;
    levels_[index(channel)] = level;
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!audio.isPlaying(it->first)) {
            it = voices_.erase(it); // ended on its own
            continue;
        }
        if (it->second.channel == channel) audio.setVolume(it->first, it->second.volume * level);
        ++it;
    }
}

int SoundMix::play(AudioBackend& audio, const SoundClip& clip, float volume, bool loop, SoundChannel channel) {
    const int voice = audio.play(clip, volume * level(channel), loop);
    if (voice != 0) voices_[voice] = {channel, volume};
    return voice;
}

void SoundMix::setVolume(AudioBackend& audio, int voice, float volume) {
    const auto it = voices_.find(voice);
    // A voice not in the map has no known channel, so its volume goes out unscaled.
    if (it == voices_.end()) {
        audio.setVolume(voice, volume);
        return;
    }
    it->second.volume = volume;
    audio.setVolume(voice, volume * level(it->second.channel));
}

void SoundMix::stop(AudioBackend& audio, int voice) {
    voices_.erase(voice);
    audio.stop(voice);
}

} // namespace eng
