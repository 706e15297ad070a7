// SPDX-License-Identifier: MIT
// Any bytes, as a download of the icon bundle: loading must never crash, leak or read out of
// bounds, and whatever loads must hold up: each asset is contained, gives a sprite under its
// bundle name, and that sprite's picture decodes.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/render/PictureDecode.h"
#include "engine/store/AssetBundle.h"

namespace {

void require(bool holds) {
    if (!holds) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::Log::setStderrEnabled(false); // a refusal is logged on nearly every input
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    eng::PictureLibrary library;
    std::string error;
    auto bundle =
        eng::AssetBundle::fromBytes(std::string_view(reinterpret_cast<const char*>(data), size), &error, library);
    if (!bundle) {
        require(!error.empty());
        return 0;
    }
    require(!bundle->contains("") && bundle->loadSprite("") == nullptr);
    for (const std::string& asset : bundle->assets()) {
        require(bundle->contains(asset));
        require(asset.find_first_of("/\\:") == std::string::npos && asset.find("..") == std::string::npos);
        const eng::SpriteRef sprite = bundle->loadSprite(asset);
        require(sprite && sprite->name == eng::AssetBundle::spriteName(asset));
        require(sprite->width == 1 && sprite->height > 0);
        const eng::PictureDataRef picture = library.find(sprite->name);
        require(picture != nullptr);
        SDL_Surface* surface = eng::decodePicture(*picture, 24, 24);
        require(surface && surface->w == 24 && surface->h == 24);
        SDL_FreeSurface(surface);
    }
    return 0;
}
