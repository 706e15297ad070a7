// SPDX-License-Identifier: MIT
#include "game/promotion/PromotionCatalogue.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace game::catalogue {

namespace {

using Json = nlohmann::json;

// Deeper nesting than this is no catalogue of ours; refusing it keeps the parser's recursion short.
constexpr std::size_t kMaxDepth = 32;

bool tooDeep(std::string_view text) {
    std::size_t depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when there is none (a stray
// byte, a sequence cut short, an overlong form, a surrogate, a code point past U+10FFFF).
std::size_t sequenceAt(std::string_view text, std::size_t i) {
    // Past the end this yields 0, which every tail range excludes, so a sequence cut short is
    // refused without reading outside text.
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned b = at(0);
    const auto tail = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return at(k) >= lo && at(k) <= hi; };
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
    // The narrowed second byte does the excluding: E0 from A0 and F0 from 90 bar overlong forms,
    // ED up to 9F bars surrogates, and F4 up to 8F stops at U+10FFFF.
    if (b == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if (b == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    if (b >= 0xE1 && b <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
    if (b == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    if (b == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

std::optional<std::int32_t> versionOf(const Json& catalogue) {
    const auto it = catalogue.find("Version");
    if (it == catalogue.end()) return std::nullopt;
    const std::string text = it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : std::string();
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end) return std::nullopt;
    return value;
}

// A member that holds a list; null when it is missing or no array (then why says which, when
// it is there all the same).
const Json* listOf(const Json& catalogue, const char* member, std::string& why) {
    const auto it = catalogue.find(member);
    if (it == catalogue.end()) return nullptr;
    if (it->is_array()) return &*it;
    why = std::string(member) + " is not a list";
    return nullptr;
}

std::size_t lengthOf(const Json* list) { return list ? list->size() : 0; }

// The text of entry i of a member's list: element i, an object whose "name" is a string.
// Anything else (no such element, another type of element, of "name") is none, with why.
std::optional<std::string> textAt(const Json* list, const char* member, std::size_t i, std::string& why) {
    if (!list || i >= list->size()) {
        why = std::string(member) + " has no entry " + std::to_string(i);
        return std::nullopt;
    }
    const Json& element = (*list)[i];
    const auto name = element.is_object() ? element.find("name") : element.end();
    if (!element.is_object() || name == element.end() || !name->is_string()) {
        why = std::string(member) + " entry " + std::to_string(i) + " is not {\"name\": text}";
        return std::nullopt;
    }
    return name->get<std::string>();
}

// The grid's games: "PackagesURL" entries, each with its "PackagesNAME", up to the first that
// is missing or malformed.
void readGames(const Json& json, Catalogue& catalogue) {
    std::string why, namesWhy;
    const Json* packages = listOf(json, "PackagesURL", why);
    const Json* names = listOf(json, "PackagesNAME", namesWhy);
    catalogue.listed = lengthOf(packages);
    if (!packages) {
        catalogue.gamesCut = why;
        return;
    }
    for (std::size_t i = 0; i < catalogue.listed; ++i) {
        auto package = textAt(packages, "PackagesURL", i, why);
        auto name = package ? textAt(names, "PackagesNAME", i, why) : std::nullopt;
        if (!name) {
            catalogue.gamesCut = package && !namesWhy.empty() ? namesWhy : why;
            return;
        }
        catalogue.games.push_back({std::move(*package), std::move(*name)});
    }
}

// The videos: entries of all three members, up to the shortest member's end or the first
// entry that is malformed in any of them.
void readVideos(const Json& json, Catalogue& catalogue) {
    std::string why;
    const Json* urls = listOf(json, "VideoURL", why);
    const Json* titles = listOf(json, "VideoTITLE", why);
    const Json* packages = listOf(json, "VideoPackageNAME", why);
    const std::size_t count = std::min({lengthOf(urls), lengthOf(titles), lengthOf(packages)});
    if (count == 0) catalogue.videosCut = why;
    for (std::size_t i = 0; i < count; ++i) {
        auto url = textAt(urls, "VideoURL", i, why);
        auto title = url ? textAt(titles, "VideoTITLE", i, why) : std::nullopt;
        auto package = title ? textAt(packages, "VideoPackageNAME", i, why) : std::nullopt;
        if (!package) {
            catalogue.videosCut = why;
            return;
        }
        catalogue.videos.push_back({std::move(*url), std::move(*title), std::move(*package)});
    }
}

} // namespace

std::optional<Catalogue> parse(std::string_view text, std::string* why) {
    if (tooDeep(text)) {
        if (why) *why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        if (why) *why = "not JSON";
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        if (why) *why = "not a JSON object";
        return std::nullopt;
    }
    Catalogue catalogue;
    catalogue.version = versionOf(parsed);
    readGames(parsed, catalogue);
    readVideos(parsed, catalogue);
    return catalogue;
}

std::optional<Catalogue> readFile(const std::string& path, std::size_t maxBytes, std::string* why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        if (why) *why = ec.message();
        return std::nullopt;
    }
    if (size > maxBytes) {
        if (why) *why = "larger than " + std::to_string(maxBytes) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        if (why) *why = "cannot be read";
        return std::nullopt;
    }
    return parse(text, why);
}

std::string drawable(std::string_view text, std::size_t maxChars) {
    // The first line's characters, as the byte offset where each ends.
    std::vector<std::size_t> ends;
    std::string line;
    bool cut = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n' || b == '\r') {
            // Trailing line breaks alone lose nothing, so "Title\n" gets no ellipsis while
            // "Title\nMore" does.
            cut = text.find_first_not_of("\r\n", i) != std::string_view::npos;
            break;
        }
        const std::size_t n = sequenceAt(text, i);
        const bool valid = n > 0;
        if (valid) {
            line.append(text.substr(i, n));
            ends.push_back(line.size());
            // Past the cap the rest need not be looked at.
            if (ends.size() > maxChars) break;
        }
        i += valid ? n : 1;
    }
    if (ends.size() > maxChars) cut = true;
    if (!cut) return line;
    if (maxChars == 0) return {};
    // One character of the cap is left for the ellipsis: with maxChars 5, "abcdefg" keeps 4 and
    // gives "abcd…", while "abc\nx" keeps all 3. Cutting at a recorded end never splits a UTF-8
    // sequence.
    const std::size_t keep = std::min(ends.size(), maxChars - 1);
    return line.substr(0, keep == 0 ? 0 : ends[keep - 1]) + "\xE2\x80\xA6"; // an ellipsis
}

} // namespace game::catalogue
