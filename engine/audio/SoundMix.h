// SPDX-License-Identifier: MIT
// The mix of the game's sound: every voice plays on a channel (music or effects) whose level
// scales it, so the player's music and effects volumes reach what is sounding at once as well
// as what starts later. Sound sources play through it; the engine keeps one.
#pragma once

#include <array>
#include <cstddef>
#include <unordered_map>

namespace eng {

class AudioBackend;
struct SoundClip;

enum class SoundChannel { Effects, Music };

class SoundMix {
public:
    // A channel's level, 0..1 (1 until set).
    float level(SoundChannel channel) const { return levels_[index(channel)]; }
    // Sets a channel's level (clamped to 0..1) and changes its voices still sounding to match.
    void setLevel(AudioBackend& audio, SoundChannel channel, float level);

    // Starts a voice at volume times its channel's level; the backend's voice id (0: none).
    int play(AudioBackend& audio, const SoundClip& clip, float volume, bool loop, SoundChannel channel);
    // A voice's own volume changed: the backend gets it times the channel's level.
    void setVolume(AudioBackend& audio, int voice, float volume);
    void stop(AudioBackend& audio, int voice);
    // The backend was replaced: its voices are gone, the levels stay.
    void forgetVoices() { voices_.clear(); }

private:
    static std::size_t index(SoundChannel channel) { return static_cast<std::size_t>(channel); }
    struct Voice {
        SoundChannel channel;
        float volume; // the source's own, before the channel's level
    };
    std::unordered_map<int, Voice> voices_;
    std::array<float, 2> levels_{1, 1};
};

} // namespace eng
