// SPDX-License-Identifier: MIT
// The media module (archery_media.so): all that touches SDL2, SDL_image, SDL_ttf, SDL_mixer and
// fontconfig, loaded through engine/os/Modules.h at its first use: a window opening, a headless
// run drawing (--render, --screenshot), or the first picture checked (an icon bundle). Its
// engine calls resolve against the executable. This is the engine's entry, the picture check;
// the runner's (the window, the offscreen canvas) are in app/WindowModule.h.
#pragma once

#include <cstddef>

#include "engine/os/ModuleAbi.h"

namespace eng {
inline constexpr const char* kMediaModuleFile = "archery_media.so";
} // namespace eng

// checkPicture with SDL_image: `kind` is a PictureKind's value, the picture's bytes are
// bytes[0, size). ARCHERY_MODULE_OK with *width and *height, or ARCHERY_MODULE_FAILED with the
// reason. `fitted`, when not null, is a std::string that gets a PNG longer than fitSide on a
// side shrunk to fit it (left empty otherwise).
ARCHERY_MODULE_ENTRY int archery_check_picture(int kind, const char* bytes, size_t size, int* width, int* height,
                                               int fitSide, void* fitted, char* error, size_t errorSize);
