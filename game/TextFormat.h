// Puts a number into a player-visible text whose "{}" stands for it ("Best: {}"), so a
// translated text may place the number where its language wants it.
#pragma once

#include <string>

namespace game {

inline std::string withNumber(const char* format, int value) {
    std::string s = format;
    const std::size_t at = s.find("{}");
    if (at != std::string::npos) s.replace(at, 2, std::to_string(value));
    return s;
}

} // namespace game
