// SPDX-License-Identifier: MIT
// Any bytes, as a download of the promotion catalogue, through the game's one checked reader:
// reading it must never crash, leak or read out of bounds, and what it hands the game must be
// what the catalogue says: the version is the integer it names, each list holds exactly the
// entries of the members it is read from up to the first that is missing or malformed (and
// says why it ends there), and every text is drawable as one short line of whole UTF-8
// characters. The JSON library's own reading of the bytes is the reference.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/promotion/PromotionCatalogue.h"

namespace {

namespace catalogue = game::catalogue;
using Json = nlohmann::json;

void require(bool holds) {
    if (!holds) __builtin_trap();
}

// The number of characters of text when it is well-formed UTF-8 (no stray or missing
// continuation byte, no overlong form, no surrogate, nothing past U+10FFFF), else none.
std::optional<std::size_t> wholeCharacters(std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80                 ? 1
                              : b >= 0xC2 && b <= 0xDF ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4
                                                       : 0;
        if (n == 0 || i + n > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        // The second byte's narrower range after these leads.
        const auto second = n > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
        if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second > 0x9F) || (b == 0xF0 && second < 0x90) ||
            (b == 0xF4 && second > 0x8F))
            return std::nullopt;
        i += n;
    }
    return chars;
}

// What may be drawn of text at maxChars: at most that many whole characters on one line; text
// that is such a line already is drawn as it is, and drawing what was drawn changes nothing.
void checkDrawable(const std::string& text, std::size_t maxChars) {
    const std::string drawn = catalogue::drawable(text, maxChars);
    const auto chars = wholeCharacters(drawn);
    require(chars.has_value() && *chars <= maxChars);
    require(drawn.find_first_of("\r\n") == std::string::npos);
    require(catalogue::drawable(drawn, maxChars) == drawn);
    const auto own = wholeCharacters(text);
    if (own && *own <= maxChars && text.find_first_of("\r\n") == std::string::npos) require(drawn == text);
}

void checkVersion(const Json& parsed, const std::optional<std::int32_t>& version) {
    const auto it = parsed.find("Version");
    if (it == parsed.end()) {
        require(!version);
        return;
    }
    if (it->is_number_integer()) {
        const bool inRange = it->is_number_unsigned()
                                 ? it->get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<std::int32_t>::max()}
                                 : it->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                       it->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        require(version.has_value() == inRange);
        if (version) require(*version == it->get<std::int64_t>());
    } else if (version) {
        // Otherwise only a string of decimal digits (with an optional minus) is a version.
        require(it->is_string());
        const std::string& text = it->get_ref<const std::string&>();
        require(!text.empty() && text.find_first_not_of("-0123456789") == std::string::npos);
    }
}

// Entry i of a member as the reader must take it: element i of a list, an object whose "name"
// is a string; none for anything else.
std::optional<std::string> textAt(const Json& parsed, const char* member, std::size_t i) {
    const auto it = parsed.find(member);
    if (it == parsed.end() || !it->is_array() || i >= it->size()) return std::nullopt;
    const Json& element = (*it)[i];
    if (!element.is_object() || !element.contains("name") || !element["name"].is_string()) return std::nullopt;
    return element["name"].get<std::string>();
}

std::size_t lengthOf(const Json& parsed, const char* member) {
    const auto it = parsed.find(member);
    return it != parsed.end() && it->is_array() ? it->size() : 0;
}

// Whether a member is there but holds no list.
bool notAList(const Json& parsed, const char* member) {
    const auto it = parsed.find(member);
    return it != parsed.end() && !it->is_array();
}

// The grid's games: each entry as both members give it, up to the first that either lacks.
void checkGames(const Json& parsed, const catalogue::Catalogue& read) {
    require(read.listed == lengthOf(parsed, "PackagesURL"));
    require(read.games.size() <= read.listed);
    for (std::size_t i = 0; i < read.games.size(); ++i) {
        require(textAt(parsed, "PackagesURL", i) == read.games[i].package);
        require(textAt(parsed, "PackagesNAME", i) == read.games[i].name);
        checkDrawable(read.games[i].name, catalogue::kGridNameChars);
        checkDrawable(read.games[i].package, catalogue::kGridNameChars);
    }
    const std::size_t end = read.games.size();
    const bool cut = end < read.listed;
    if (cut) require(!textAt(parsed, "PackagesURL", end) || !textAt(parsed, "PackagesNAME", end));
    require(read.gamesCut.empty() == !(cut || notAList(parsed, "PackagesURL")));
}

// The videos: each entry as all three members give it, up to the shortest member's end or the
// first entry one of them lacks.
void checkVideos(const Json& parsed, const catalogue::Catalogue& read) {
    const std::size_t shortest =
        std::min({lengthOf(parsed, "VideoURL"), lengthOf(parsed, "VideoTITLE"), lengthOf(parsed, "VideoPackageNAME")});
    require(read.videos.size() <= shortest);
    for (std::size_t i = 0; i < read.videos.size(); ++i) {
        const catalogue::Video& v = read.videos[i];
        require(textAt(parsed, "VideoURL", i) == v.url);
        require(textAt(parsed, "VideoTITLE", i) == v.title);
        require(textAt(parsed, "VideoPackageNAME", i) == v.package);
        checkDrawable(v.title, catalogue::kTitleChars);
        checkDrawable(v.title, catalogue::kGridNameChars);
    }
    const std::size_t end = read.videos.size();
    const bool cut = end < shortest;
    if (cut)
        require(!textAt(parsed, "VideoURL", end) || !textAt(parsed, "VideoTITLE", end) ||
                !textAt(parsed, "VideoPackageNAME", end));
    const bool listless = shortest == 0 && (notAList(parsed, "VideoURL") || notAList(parsed, "VideoTITLE") ||
                                            notAList(parsed, "VideoPackageNAME"));
    require(read.videosCut.empty() == !(cut || listless));
}

bool same(const catalogue::Catalogue& a, const catalogue::Catalogue& b) {
    const auto sameGame = [](const catalogue::Game& x, const catalogue::Game& y) {
        return x.package == y.package && x.name == y.name;
    };
    const auto sameVideo = [](const catalogue::Video& x, const catalogue::Video& y) {
        return x.url == y.url && x.title == y.title && x.package == y.package;
    };
    return a.version == b.version && a.listed == b.listed && a.gamesCut == b.gamesCut && a.videosCut == b.videosCut &&
           std::equal(a.games.begin(), a.games.end(), b.games.begin(), b.games.end(), sameGame) &&
           std::equal(a.videos.begin(), a.videos.end(), b.videos.begin(), b.videos.end(), sameVideo);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto read = catalogue::parse(text, &why);
    if (!read) {
        require(!why.empty());
        return 0;
    }
    // What the reader takes, the JSON library reads as an object too.
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    require(!parsed.is_discarded() && parsed.is_object());
    // The same catalogue written out again reads the same.
    const auto again = catalogue::parse(parsed.dump());
    require(again && same(*again, *read));

    checkVersion(parsed, read->version);
    checkGames(parsed, *read);
    checkVideos(parsed, *read);
    // Any bytes at all may be drawn, not only what the catalogue names.
    checkDrawable(std::string(text.substr(0, 4096)), catalogue::kGridNameChars);
    return 0;
}
