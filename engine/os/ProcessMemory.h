// SPDX-License-Identifier: MIT
// This process's own memory, as the system counts it.
#pragma once

namespace eng {

// The most resident memory the process has held so far (the kernel's high-water mark,
// VmHWM), in megabytes of 2^20 bytes; 0 where the system does not say.
double peakResidentMegabytes();

} // namespace eng
