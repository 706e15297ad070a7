// SPDX-License-Identifier: MIT
// Strict number reading for the command line and scripts: the whole text must be the number.
// And the escape of outside text that messages echo.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"

namespace app {

template <class T>
std::optional<T> parseInteger(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Finite values only: a script position of "nan" is a typo, not a point. A number too small
// for a float (1e-46) is the float nearest it, a denormal or 0, as a compiler reads it.
inline std::optional<float> parseFloat(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (!text.empty() && ec == std::errc::result_out_of_range && ptr == end) {
        const std::string copy(text);
        char* stop = nullptr;
        const double wide = std::strtod(copy.c_str(), &stop);
        if (stop == copy.c_str() + copy.size() && std::abs(wide) < 1) return static_cast<float>(wide);
        return std::nullopt;
    }
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Outside text as a message may echo it: the log's own escape (engine/core/Log.h).
using eng::escapeControls;

} // namespace app
