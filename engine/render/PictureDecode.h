// SPDX-License-Identifier: MIT
// Decoding the pictures held in memory (PictureLibrary.h) with SDL_image, inside the media
// module; the library itself and checkPicture are the engine's.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/render/PictureLibrary.h"

namespace eng {

// checkPicture as SDL_image answers it.
std::optional<PictureShape> checkPictureWithSdl(PictureKind kind, std::string_view bytes, std::string* why = nullptr,
                                                int fitSide = 0, std::string* fitted = nullptr);

// The picture as an SDL_PIXELFORMAT_ARGB8888 surface of exactly width x height pixels, or null
// (with `why`). An SVG is rasterised at that size; one of another shape is rasterised to fit
// and then stretched, as a PNG is. The caller frees the surface. Any thread.
SDL_Surface* decodePicture(const PictureData& picture, int width, int height, std::string* why = nullptr);

} // namespace eng
