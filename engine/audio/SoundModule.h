// The sound module (archery_sound.so): SDL_mixer and the libraries it pulls in, loaded once
// the window's first frame is on screen (LazyAudioBackend keeps time until then).
#pragma once

#include "engine/audio/AudioBackend.h"

namespace eng {
inline constexpr const char* kSoundModuleFile = "archery_sound.so";
} // namespace eng

extern "C" {
// The mixer on the default audio device, playing the WAV files in <assetRoot>/sounds; null,
// with one log line, when there is no device.
eng::AudioBackend* archery_open_sound(const char* assetRoot);
}
