// SPDX-License-Identifier: MIT
// Sound through SDL2_mixer: the game's clips are WAV files in <assets>/sounds, loaded on first
// play and kept; every voice plays on one of a fixed set of mixer channels.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;

namespace eng {

class SdlMixerAudioBackend final : public AudioBackend {
public:
    static constexpr int kChannels = 16; // voices that can sound at once

    // Opens the default audio device. Null, with one log line, when there is none: the game
    // then plays on silent.
    static std::unique_ptr<SdlMixerAudioBackend> open(const std::filesystem::path& assetRoot);
    ~SdlMixerAudioBackend() override;
    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    // A clip whose file cannot be read is warned about once and stays silent (voice 0), as
    // does a sound when every channel is busy.
    int play(const SoundClip& clip, float volume, bool loop) override;
    void stop(int voice) override;
    bool isPlaying(int voice) const override;
    void setVolume(int voice, float volume) override;
    // The mixer keeps its own time.
    void advance(float) override {}
    void pauseAll(bool paused) override;

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };

    explicit SdlMixerAudioBackend(std::filesystem::path soundsDir) : soundsDir_(std::move(soundsDir)) {}
    Mix_Chunk* chunk(const std::string& name);
    // The channel still playing this voice, or -1 once the voice has ended.
    int channelOf(int voice) const;

    std::filesystem::path soundsDir_;
    std::unordered_map<std::string, std::unique_ptr<Mix_Chunk, ChunkFree>> chunks_; // null: cannot load
    std::array<int, kChannels> channelVoice_{}; // the voice each channel was last given
    int nextVoice_ = 1;
    bool paused_ = false;
};

} // namespace eng
