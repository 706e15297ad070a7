// The entry of the video module (see LazyVideoBackend.h): the FFmpeg backend for the game's
// assets. The module's engine calls (the log) resolve against the executable.
#include <new>

#include "engine/video/FfmpegVideoBackend.h"
#include "engine/video/LazyVideoBackend.h"

extern "C" __attribute__((visibility("default"))) eng::VideoBackend* archery_make_video_backend(const char* assetRoot) {
    return new (std::nothrow) eng::FfmpegVideoBackend(std::filesystem::path(assetRoot));
}
