// SPDX-License-Identifier: MIT
// Where sound sources send their sound: a real device or the silent null backend.
#pragma once

#include <memory>

namespace eng {

struct SoundClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts a voice; returns an id for stop/isPlaying (0: could not start).
    virtual int play(const SoundClip& clip, float volume, bool loop) = 0;
    virtual void stop(int voice) = 0;
    virtual bool isPlaying(int voice) const = 0;
    virtual void setVolume(int voice, float volume) = 0;
    // Game time passed; backends that model playback time (the null one) advance here.
    virtual void advance(float dt) = 0;
    virtual void pauseAll(bool paused) = 0;
};

// Plays nothing, but a voice lasts as long as its clip (looping voices until stopped).
std::unique_ptr<AudioBackend> makeNullAudioBackend();

} // namespace eng
