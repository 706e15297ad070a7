// SPDX-License-Identifier: MIT
// This process's own memory, as the system counts it.
#pragma once

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace eng {

// The most resident memory the process has held so far (the kernel's high-water mark,
// VmHWM), in megabytes of 2^20 bytes; 0 where the system does not say.
double peakResidentMegabytes();

// Every thread allocates from the one main heap. glibc otherwise gives each new thread a heap
// of its own (the pictures' rasterisers, the settings' writer, downloads), and each keeps
// most of a megabyte resident after its thread is done with it; what they allocate is small
// or short-lived, so sharing costs no measurable time. Called before such threads start; again
// later changes nothing.
inline void shareOneHeap() {
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace eng
