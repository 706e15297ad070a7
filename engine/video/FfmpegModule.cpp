// SPDX-License-Identifier: MIT
// The video module's entry (VideoModule.h).
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/video/FfmpegVideoBackend.h"
#include "engine/video/VideoModule.h"

// Builds the FFmpeg backend inside the module and hands it out through *backend as an untyped
// pointer. The strings arrive as pointer and length and are copied, so the caller's buffers need
// to last only for this call. The decoding options start from their defaults, with a quit wait of
// two seconds, before the certificate file is filled in.
ARCHERY_MODULE_ENTRY int archery_make_video_backend(const char* assetRoot, size_t assetRootSize,
                                                    const char* trustedCertificates, size_t trustedCertificatesSize,
                                                    void** backend, char* error, size_t errorSize) {
    return eng::guardModuleEntry(error, errorSize, [&] {
        eng::FfmpegVideoBackend::Options options{
            std::filesystem::path(std::string_view(assetRoot, assetRootSize)), {}, 2};
        options.decoding.trustedCertificates = std::string(trustedCertificates, trustedCertificatesSize);
        *backend = eng::handOut<eng::VideoBackend>(std::make_unique<eng::FfmpegVideoBackend>(std::move(options)));
        return ARCHERY_MODULE_OK;
    });
}
