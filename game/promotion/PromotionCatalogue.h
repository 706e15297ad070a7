// SPDX-License-Identifier: MIT
// The promotion catalogue: a JSON document from the studio's server listing its other games
// for the more-games grid ("PackagesURL", "PackagesNAME") and its promotion videos
// ("VideoURL", "VideoTITLE", "VideoPackageNAME"), with a "Version". It is outside input:
// it is read here and only here, every field the game uses checked once as it is parsed, and
// what it names is drawn capped. Nothing else looks at the JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::catalogue {

// A game of the grid: its package identifier ("PackagesURL") and its name ("PackagesNAME").
struct Game {
    std::string package;
    std::string name;
};

// A promotion video: its address, its title and the package of the game it shows.
struct Video {
    std::string url;
    std::string title;
    std::string package;
};

// A catalogue as the game uses it. Its lists are index-aligned: entry i of a list is element
// i of each of its members, each an object whose "name" is a string. A list runs up to its
// first entry that is missing or not so (a malformed entry counts as missing), so nothing
// after it is taken out of line; `gamesCut` and `videosCut` say why a list ended early.
struct Catalogue {
    // "Version": a JSON number or a string of decimal digits, read as a signed 32-bit decimal
    // integer; none when missing or not such an integer.
    std::optional<std::int32_t> version;
    std::size_t listed = 0; // the games "PackagesURL" lists (0 when it is no array)
    std::vector<Game> games;
    std::vector<Video> videos;
    std::string gamesCut;  // why games ends before `listed` entries (empty: it does not)
    std::string videosCut; // why videos ends before the shortest video member (empty: it does not)
};

// The catalogue's text as downloaded: read when it is a JSON object, else none (with why).
std::optional<Catalogue> parse(std::string_view text, std::string* why = nullptr);
// The cached catalogue file, read; none when it is missing, larger than maxBytes, unreadable
// or not a catalogue (with why).
std::optional<Catalogue> readFile(const std::string& path, std::size_t maxBytes, std::string* why = nullptr);

// Text from the catalogue as it may be drawn: its first line, at most maxChars characters
// (UTF-8 code points), cut with "…"; bytes that are not UTF-8 are dropped.
std::string drawable(std::string_view text, std::size_t maxChars);

inline constexpr std::size_t kTitleChars = 80;    // a promoted video's title
inline constexpr std::size_t kGridNameChars = 40; // a game's name under its icon
inline constexpr std::size_t kGridGames = 100;    // the games the more-games grid holds at most

} // namespace game::catalogue
