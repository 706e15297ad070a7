// The media module (archery_media.so): all that touches SDL2, SDL_image, SDL_ttf, SDL_mixer and
// fontconfig, loaded through engine/os/Modules.h at its first use: a window opening, a headless
// run drawing (--render, --screenshot), or the first picture checked (an icon bundle). Its
// engine calls resolve against the executable. This is the engine's entry; the runner's are in
// app/MediaModule.h.
#pragma once

#include <string>
#include <string_view>

#include "engine/render/PictureLibrary.h"

namespace eng {
inline constexpr const char* kMediaModuleFile = "archery_media.so";
} // namespace eng

extern "C" {
// checkPicture: true with *shape, or false with *why.
bool archery_check_picture(eng::PictureKind kind, std::string_view bytes, eng::PictureShape* shape, std::string* why);
}
