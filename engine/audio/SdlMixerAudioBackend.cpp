// SPDX-License-Identifier: MIT
#include "engine/audio/SdlMixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundClip.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

// The game's sounds are all made at 22.05 kHz. Mixing at their own rate spares resampling each
// one as it loads (the menu music took 12-18 ms, before the first frame, and twice the memory);
// SDL converts the mixed stream to the device's rate as it plays.
constexpr int kMixRate = 22050;
constexpr int kChunkSamples = 512; // about 23 ms: short enough to hear a shot as it leaves

int mixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

} // namespace

void SdlMixerAudioBackend::ChunkFree::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

std::unique_ptr<SdlMixerAudioBackend> SdlMixerAudioBackend::open(const std::filesystem::path& assetRoot) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("no sound: no audio device (") + SDL_GetError() + "); the game plays on silent");
        return nullptr;
    }
    if (Mix_OpenAudio(kMixRate, MIX_DEFAULT_FORMAT, 2, kChunkSamples) != 0) {
        Log::warning(std::string("no sound: the audio device cannot be opened (") + Mix_GetError() +
                     "); the game plays on silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    return std::unique_ptr<SdlMixerAudioBackend>(
        new SdlMixerAudioBackend(assetRoot.empty() ? std::filesystem::path() : assetRoot / "sounds"));
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // Channels stop before their chunks go, and chunks before the device.
    Mix_HaltChannel(-1);
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudioBackend::chunk(const std::string& name) {
    if (const auto it = chunks_.find(name); it != chunks_.end()) return it->second.get();
    const auto file = soundsDir_ / (name + ".wav");
    Mix_Chunk* loaded = soundsDir_.empty() ? nullptr : Mix_LoadWAV(file.c_str());
    if (!loaded)
        Log::warning("sound '" + name + "' cannot be loaded from " + file.string() + " (" +
                     (soundsDir_.empty() ? std::string("no assets") : std::string(Mix_GetError())) +
                     "); it stays silent");
    chunks_.emplace(name, std::unique_ptr<Mix_Chunk, ChunkFree>(loaded));
    return loaded;
}

int SdlMixerAudioBackend::channelOf(int voice) const {
    for (int ch = 0; ch < kChannels; ++ch)
        if (voice != 0 && channelVoice_[static_cast<std::size_t>(ch)] == voice && Mix_Playing(ch)) return ch;
    return -1;
}

int SdlMixerAudioBackend::play(const SoundClip& clip, float volume, bool loop) {
    Mix_Chunk* c = chunk(clip.name);
    if (!c) return 0;
    const int free = Mix_GroupAvailable(-1);
    if (free < 0 || free >= kChannels) return 0;
    // The volume is set before the sound starts, so its first samples are not too loud.
    Mix_Volume(free, mixerVolume(volume));
    const int ch = Mix_PlayChannel(free, c, loop ? -1 : 0);
    if (ch < 0) return 0;
    if (paused_) Mix_Pause(ch);
    const int voice = nextVoice_++;
    channelVoice_[static_cast<std::size_t>(ch)] = voice;
    return voice;
}

void SdlMixerAudioBackend::stop(int voice) {
    if (const int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}

bool SdlMixerAudioBackend::isPlaying(int voice) const { return channelOf(voice) >= 0; }

void SdlMixerAudioBackend::setVolume(int voice, float volume) {
    if (const int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixerVolume(volume));
}

void SdlMixerAudioBackend::pauseAll(bool paused) {
    paused_ = paused;
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

} // namespace eng
