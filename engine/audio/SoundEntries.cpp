// SPDX-License-Identifier: MIT
// The sound module's entry (SoundModule.h).
#include <filesystem>
#include <string_view>
#include <utility>

#include "engine/audio/SdlMixerAudioBackend.h"
#include "engine/audio/SoundModule.h"

// Builds the mixer backend from an asset root given as pointer and length, and hands it to the
// caller through the out pointer. When open returns null, the unavailable code is returned and
// *backend is not written.
ARCHERY_MODULE_ENTRY int archery_open_sound(const char* assetRoot, size_t assetRootSize, void** backend, char* error,
                                            size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        auto opened =
            eng::SdlMixerAudioBackend::open(std::filesystem::path(std::string_view(assetRoot, assetRootSize)));
        if (!opened) return ARCHERY_MODULE_UNAVAILABLE;
        *backend = eng::handOut<eng::AudioBackend>(std::move(opened));
        return ARCHERY_MODULE_OK;
    });
}
