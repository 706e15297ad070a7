// SPDX-License-Identifier: MIT
// The sound module (archery_sound.so): SDL_mixer and the libraries it pulls in, loaded once
// the window's first frame is on screen (LazyAudioBackend keeps time until then). Its entry
// keeps to C (engine/os/ModuleAbi.h).
#pragma once

#include <cstddef>

#include "engine/os/ModuleAbi.h"

namespace eng {
inline constexpr const char* kSoundModuleFile = "archery_sound.so";
} // namespace eng

// The mixer on the default audio device, playing the WAV files in <assetRoot>/sounds, with
// assetRoot[0, assetRootSize): ARCHERY_MODULE_OK with *backend (an eng::AudioBackend owned by
// the caller), ARCHERY_MODULE_UNAVAILABLE when there is no device (already logged, in one line),
// or ARCHERY_MODULE_FAULT with the reason.
ARCHERY_MODULE_ENTRY int archery_open_sound(const char* assetRoot, size_t assetRootSize, void** backend, char* error,
                                            size_t errorSize);
