// The entry of the video module (see LazyVideoBackend.h): the FFmpeg backend for the game's
// assets. The module's engine calls (the log) resolve against the executable.
#include <new>
#include <utility>

#include "engine/video/FfmpegVideoBackend.h"
#include "engine/video/LazyVideoBackend.h"

extern "C" __attribute__((visibility("default"))) eng::VideoBackend* archery_make_video_backend(
    const char* assetRoot, const char* trustedCertificates) {
    eng::FfmpegVideoBackend::Options options{std::filesystem::path(assetRoot), {}, 2};
    options.decoding.trustedCertificates = trustedCertificates ? trustedCertificates : "";
    return new (std::nothrow) eng::FfmpegVideoBackend(std::move(options));
}
