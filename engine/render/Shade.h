// SPDX-License-Identifier: MIT
// A colour laid over 32-bit pixels in place, as SDL blends a colour-modulated white pixel over
// them: each byte becomes add + keep * byte / 255 (exactly; add and keep per byte of a pixel).
// Kept in a file of its own, built for speed: the loop runs over whole rows of bytes and the
// compiler turns it into vector instructions.
#pragma once

#include <cstdint>

namespace eng {

void shadePixels(std::uint8_t* pixels, int width, int height, int pitch, const std::uint8_t add[4],
                 const std::uint16_t keep[4]);

} // namespace eng
