// Any bytes, as a download of the promotion catalogue: reading it must never crash, leak or
// read out of bounds, and what the game reads from it must hold up: the members the grid and
// the video popup read are counted and named consistently, the version is the integer the
// catalogue says, and every name is drawable as one short line of whole UTF-8 characters.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "game/promotion/PromotionCatalogue.h"

namespace {

namespace catalogue = game::catalogue;
using catalogue::Json;

void require(bool holds) {
    if (!holds) __builtin_trap();
}

// The members the more-games grid and the video popup read.
constexpr const char* kMembers[] = {"PackagesURL", "PackagesNAME", "VideoURL", "VideoTITLE", "VideoPackageNAME"};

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

void checkVersion(const Json& parsed) {
    const auto version = catalogue::version(parsed);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto parsed = catalogue::parse(text, &why);
    if (!parsed) {
        require(!why.empty());
        return 0;
    }
    require(parsed->is_object());
    // What the game writes back (its cache) reads as the same catalogue.
    const auto again = catalogue::parse(parsed->dump());
    require(again && *again == *parsed);

    checkVersion(*parsed);
    for (const char* member : kMembers) {
        const std::size_t n = catalogue::count(*parsed, member);
        const auto it = parsed->find(member);
        require(n == (it != parsed->end() && it->is_array() ? it->size() : 0));
        require(!catalogue::nameAt(*parsed, member, n));
        for (std::size_t i = 0; i < n; ++i) {
            const Json& element = (*it)[i];
            const bool named = element.is_object() && element.contains("name");
            const auto name = catalogue::nameAt(*parsed, member, i);
            require(name.has_value() == named);
            if (!name) continue;
            const Json& value = element["name"];
            require(*name == (value.is_string() ? value.get<std::string>() : value.dump()));
            checkDrawable(*name, catalogue::kTitleChars);
            checkDrawable(*name, catalogue::kGridNameChars);
        }
    }
    const std::size_t videos = catalogue::videoCount(*parsed);
    require(videos <= catalogue::count(*parsed, "VideoURL") && videos <= catalogue::count(*parsed, "VideoTITLE") &&
            videos <= catalogue::count(*parsed, "VideoPackageNAME"));
    require(videos == catalogue::count(*parsed, "VideoURL") || videos == catalogue::count(*parsed, "VideoTITLE") ||
            videos == catalogue::count(*parsed, "VideoPackageNAME"));
    // Any bytes at all may be drawn, not only what the catalogue names.
    checkDrawable(std::string(text.substr(0, 4096)), catalogue::kGridNameChars);
    return 0;
}
