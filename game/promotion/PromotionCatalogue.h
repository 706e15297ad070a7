// The promotion catalogue: a JSON document from the studio's server listing its other games
// for the more-games grid ("PackagesURL", "PackagesNAME") and its promotion videos
// ("VideoURL", "VideoTITLE", "VideoPackageNAME"), with a "Version". It is outside input:
// everything read from it is bounded and checked here, and what it names is drawn capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace game::catalogue {

using Json = nlohmann::json;

// The catalogue's text as downloaded: parsed when it is a JSON object, else none (with why).
std::optional<Json> parse(std::string_view text, std::string* why = nullptr);
// The cached catalogue file, read and parsed; none when it is missing, larger than maxBytes,
// unreadable or not a catalogue (with why).
std::optional<Json> readFile(const std::string& path, std::size_t maxBytes, std::string* why = nullptr);

// "Version": a JSON number or a string of decimal digits, read as a signed 32-bit decimal
// integer; none when missing or not such an integer.
std::optional<std::int32_t> version(const Json& catalogue);

// The number of elements of an array member (0 when it is missing or no array).
std::size_t count(const Json& catalogue, const char* member);
// The text of element i's "name" (a string as its characters, any other value as its JSON
// text); none when the member, the element or its "name" is missing.
std::optional<std::string> nameAt(const Json& catalogue, const char* member, std::size_t i);

// The number of video entries that can be shown: "VideoURL"'s length, bounded by the two
// arrays that must run beside it.
std::size_t videoCount(const Json& catalogue);

// Text from the catalogue as it may be drawn: its first line, at most maxChars characters
// (UTF-8 code points), cut with "…"; bytes that are not UTF-8 are dropped.
std::string drawable(std::string_view text, std::size_t maxChars);

inline constexpr std::size_t kTitleChars = 80;    // a promoted video's title
inline constexpr std::size_t kGridNameChars = 40; // a game's name under its icon

} // namespace game::catalogue
