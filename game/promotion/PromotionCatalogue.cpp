#include "game/promotion/PromotionCatalogue.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace game::catalogue {

namespace {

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
    const auto at = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    const unsigned b = at(0);
    const auto tail = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return at(k) >= lo && at(k) <= hi; };
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return tail(1) ? 2 : 0;
    if (b == 0xE0) return tail(1, 0xA0) && tail(2) ? 3 : 0;
    if (b == 0xED) return tail(1, 0x80, 0x9F) && tail(2) ? 3 : 0;
    if (b >= 0xE1 && b <= 0xEF) return tail(1) && tail(2) ? 3 : 0;
    if (b == 0xF0) return tail(1, 0x90) && tail(2) && tail(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return tail(1) && tail(2) && tail(3) ? 4 : 0;
    if (b == 0xF4) return tail(1, 0x80, 0x8F) && tail(2) && tail(3) ? 4 : 0;
    return 0;
}

} // namespace

std::optional<Json> parse(std::string_view text, std::string* why) {
    if (tooDeep(text)) {
        if (why) *why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        if (why) *why = "not JSON";
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        if (why) *why = "not a JSON object";
        return std::nullopt;
    }
    return parsed;
}

std::optional<Json> readFile(const std::string& path, std::size_t maxBytes, std::string* why) {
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

std::optional<std::int32_t> version(const Json& catalogue) {
    const auto it = catalogue.find("Version");
    if (it == catalogue.end()) return std::nullopt;
    const std::string text = it->is_string() ? it->get<std::string>() : it->is_number() ? it->dump() : std::string();
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end) return std::nullopt;
    return value;
}

std::size_t count(const Json& catalogue, const char* member) {
    const auto it = catalogue.find(member);
    return it != catalogue.end() && it->is_array() ? it->size() : 0;
}

std::optional<std::string> nameAt(const Json& catalogue, const char* member, std::size_t i) {
    const auto it = catalogue.find(member);
    if (it == catalogue.end() || !it->is_array() || i >= it->size()) return std::nullopt;
    const Json& element = (*it)[i];
    if (!element.is_object()) return std::nullopt;
    const auto name = element.find("name");
    if (name == element.end()) return std::nullopt;
    return name->is_string() ? name->get<std::string>() : name->dump();
}

std::size_t videoCount(const Json& catalogue) {
    return std::min(
        {count(catalogue, "VideoURL"), count(catalogue, "VideoTITLE"), count(catalogue, "VideoPackageNAME")});
}

std::string drawable(std::string_view text, std::size_t maxChars) {
    // The first line's characters, as the byte offset where each ends.
    std::vector<std::size_t> ends;
    std::string line;
    bool cut = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == '\n' || b == '\r') {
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
    const std::size_t keep = std::min(ends.size(), maxChars - 1);
    return line.substr(0, keep == 0 ? 0 : ends[keep - 1]) + "\xE2\x80\xA6"; // an ellipsis
}

} // namespace game::catalogue
