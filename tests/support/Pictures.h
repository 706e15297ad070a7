// SPDX-License-Identifier: MIT
// Small pictures for tests, as encoded bytes: solid-colour SVGs (padded to an exact size when
// asked) and PNGs made with SDL_image.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "TempDir.h"

namespace testing_support {

// An SVG of width x height pixels filled with one colour. Given `bytes`, a comment pads it to
// exactly that many bytes: a large picture that packs to almost nothing.
inline std::string solidSvg(int width, int height, const std::string& fill = "#ff0000", std::size_t bytes = 0) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                       "\" viewBox=\"0 0 " + w + " " + h + "\"><rect width=\"" + w + "\" height=\"" + h + "\" fill=\"" +
                       fill + "\"/>";
    const std::string tail = "</svg>\n";
    constexpr std::size_t kComment = 7; // <!-- -->
    if (bytes > 0) {
        if (bytes < head.size() + tail.size() + kComment) throw std::logic_error("solidSvg: too few bytes to pad to");
        head += "<!--" + std::string(bytes - head.size() - tail.size() - kComment, ' ') + "-->";
    }
    return head + tail;
}

// A PNG of width x height pixels of one colour (0xAARRGGBB).
inline std::string solidPng(int width, int height, std::uint32_t argb) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(surface, nullptr, argb);
    TempDir dir("png");
    const std::string file = (dir.path() / "picture.png").string();
    const int saved = IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    if (saved != 0) throw std::runtime_error(IMG_GetError());
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pixel at (x, y) of an ARGB8888 surface.
inline std::uint32_t pixelAt(SDL_Surface& surface, int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(surface.pixels) + y * surface.pitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
}

} // namespace testing_support
