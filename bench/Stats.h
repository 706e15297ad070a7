// SPDX-License-Identifier: MIT
// Summaries the benchmarks that time runs one by one share.
#pragma once

#include <algorithm>
#include <vector>

namespace benchstats {

// The middle value (the upper of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace benchstats
