// SPDX-License-Identifier: MIT
// The video module (archery_video.so): the FFmpeg backend for the game's assets, loaded when the
// first video opens (LazyVideoBackend.h). The module's engine calls (the log) resolve against
// the executable; its entry keeps to C (engine/os/ModuleAbi.h).
#pragma once

#include <cstddef>

#include "engine/os/ModuleAbi.h"

namespace eng {
inline constexpr const char* kVideoModuleFile = "archery_video.so";
} // namespace eng

// An FfmpegVideoBackend playing the files under assetRoot[0, assetRootSize), trusting the
// authorities in the file trustedCertificates[0, trustedCertificatesSize) for https streams (none
// given: the system's): ARCHERY_MODULE_OK with *backend (an eng::VideoBackend owned by the
// caller), or ARCHERY_MODULE_FAULT with the reason.
ARCHERY_MODULE_ENTRY int archery_make_video_backend(const char* assetRoot, size_t assetRootSize,
                                                    const char* trustedCertificates, size_t trustedCertificatesSize,
                                                    void** backend, char* error, size_t errorSize);
