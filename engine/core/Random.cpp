// SPDX-License-Identifier: MIT
#include "engine/core/Random.h"

namespace eng {

void Random::setSeed(std::uint64_t seed) { state_ = seed ^ 0x9E3779B97F4A7C15ull; }

std::uint32_t Random::nextU32() {
    // splitmix64: small, fast and fully specified.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

float Random::range(float lo, float hi) {
    // 2^24 + 1 steps so that both ends can come out exactly.
    const std::uint32_t steps = (1u << 24);
    std::uint32_t r = nextU32() % (steps + 1);
    float t = static_cast<float>(r) / static_cast<float>(steps);
    return lo + (hi - lo) * t;
}

int Random::rangeInt(int lo, int hi) {
    if (hi <= lo) return lo;
    auto span = static_cast<std::uint32_t>(hi - lo);
    return lo + static_cast<int>(nextU32() % span);
}

} // namespace eng
