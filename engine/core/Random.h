// SPDX-License-Identifier: MIT
// The game's seeded random source: the same seed gives the same run on every machine
// (no library distribution whose output is implementation-defined).
#pragma once

#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    std::uint32_t nextU32();
    // Uniform in [lo, hi] with both ends possible; lo > hi is allowed (the range is the same).
    float range(float lo, float hi);
    // Uniform integer in [lo, hi).
    int rangeInt(int lo, int hi);

private:
    std::uint64_t state_ = 0;
};

} // namespace eng
