// SPDX-License-Identifier: MIT
// The FFmpeg backend, loaded when the first video opens. FFmpeg's libraries (and the codecs
// they pull in) are a module of their own beside the executable, so a game that has not yet
// asked for a video starts without loading them. Without the module, videos stay off with
// one log line and players behave as on the null backend (VideoModule.h).
#pragma once

#include <filesystem>
#include <memory>

#include "engine/video/VideoBackend.h"

namespace eng {

std::unique_ptr<VideoBackend> makeLazyFfmpegVideoBackend(Engine& engine, std::filesystem::path assetRoot);

} // namespace eng
