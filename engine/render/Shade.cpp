// SPDX-License-Identifier: MIT
#include "engine/render/Shade.h"

namespace eng {

// Rewrites four-byte pixels in place, row by row, giving each byte the add and keep entry of its
// position within the pixel.
void shadePixels(std::uint8_t* pixels, int width, int height, int pitch, const std::uint8_t add[4],
                 const std::uint16_t keep[4]) {
    const std::uint8_t a0 = add[0], a1 = add[1], a2 = add[2], a3 = add[3];
    const std::uint16_t k0 = keep[0], k1 = keep[1], k2 = keep[2], k3 = keep[3];
    // x / 255 for x up to 255 * 255, exactly, without a division.
    const auto div255 = [](std::uint16_t x) { return static_cast<std::uint16_t>((x + 1 + (x >> 8)) >> 8); };
    for (int y = 0; y < height; ++y) {
        // pitch is in bytes and may exceed 4 * width; padding at a row's end is left untouched.
        std::uint8_t* __restrict row = pixels + static_cast<long>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = row + 4 * x;
            // keep must not exceed 255, so the product fits 16 bits, and the sum must not pass
            // 255, or the byte wraps: 100 + 155 * 255 / 255 is just 255.
            p[0] = static_cast<std::uint8_t>(a0 + div255(static_cast<std::uint16_t>(k0 * p[0])));
            p[1] = static_cast<std::uint8_t>(a1 + div255(static_cast<std::uint16_t>(k1 * p[1])));
            p[2] = static_cast<std::uint8_t>(a2 + div255(static_cast<std::uint16_t>(k2 * p[2])));
            p[3] = static_cast<std::uint8_t>(a3 + div255(static_cast<std::uint16_t>(k3 * p[3])));
        }
    }
}

} // namespace eng
