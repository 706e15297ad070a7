// SPDX-License-Identifier: MIT
// The process's peak memory, as the window reports it with its first frame.
#include "engine/os/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Touching a block larger than the peak so far by 32 MB raises the peak by at least 30 MB
// (whatever was freed before), and freeing the block leaves the peak where it went.
TEST(ProcessMemory, ThePeakFollowsWhatTheProcessHasHeld) {
    const double before = eng::peakResidentMegabytes();
    ASSERT_GT(before, 0) << "the system says nothing of this process's memory";
    const auto kBytes = static_cast<std::size_t>((before + 32) * (1 << 20));
    {
        auto block = std::make_unique<char[]>(kBytes);
        std::memset(block.get(), 1, kBytes);
        EXPECT_GE(eng::peakResidentMegabytes(), before + 30) << "the block touched";
        EXPECT_NE(block[kBytes - 1], 0);
    }
    EXPECT_GE(eng::peakResidentMegabytes(), before + 30) << "a peak stays after the memory is freed";
}

} // namespace
