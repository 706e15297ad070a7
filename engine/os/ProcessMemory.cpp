// SPDX-License-Identifier: MIT
#include "engine/os/ProcessMemory.h"

#include <cstdio>
#include <cstring>

namespace eng {

double peakResidentMegabytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            // The kernel counts in kB, and %lf skips the padding: "VmHWM:   20480 kB" reads 20480
            // and returns 20. Without such a line, kb stays 0.
            std::sscanf(line + 6, "%lf", &kb);
            break;
        }
    std::fclose(status);
    return kb / 1024.0;
}

} // namespace eng
