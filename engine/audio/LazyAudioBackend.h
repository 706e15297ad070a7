// SPDX-License-Identifier: MIT
// Sound that arrives after the game has started: silent (keeping time as the null backend
// does) until the real backend is attached, so that opening the audio device and loading the
// sound libraries wait until the first frame is on screen. Voices keep their ids across the
// attach; the looping ones still sounding (the music) go on in the real backend, the short
// ones started before it stay silent to their end.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/SoundClip.h"

namespace eng {

class LazyAudioBackend final : public AudioBackend {
public:
    LazyAudioBackend();

    // From now on sound goes to `real` (null: it stays silent for good).
    void attach(std::unique_ptr<AudioBackend> real);

    // The window's way: the sound module is loaded on a worker thread, then attachLoaded(),
    // called each frame on the game's thread, opens the device there once the module is in.
    // Without the module the game plays on silent, with one warning.
    void startLoading(std::filesystem::path assetRoot);
    void attachLoaded();

    int play(const SoundClip& clip, float volume, bool loop) override;
    void stop(int voice) override;
    bool isPlaying(int voice) const override;
    void setVolume(int voice, float volume) override;
    void advance(float dt) override;
    void pauseAll(bool paused) override;

private:
    struct Early {
        SoundClip clip;
        float volume;
    };

    struct Loaded {
        void* entry = nullptr;
        std::string why;
    };

    std::filesystem::path assetRoot_;
    std::future<Loaded> loading_;
    std::unique_ptr<AudioBackend> silent_;
    std::unique_ptr<AudioBackend> real_;
    bool attached_ = false;
    bool paused_ = false;
    std::unordered_map<int, Early> earlyLoops_; // our looping voice -> what to start when attached
    std::unordered_map<int, int> silentVoice_;  // our voice -> the silent backend's
    std::unordered_map<int, int> realVoice_;    // our voice -> the real backend's
    int nextVoice_ = 1;
};

} // namespace eng
