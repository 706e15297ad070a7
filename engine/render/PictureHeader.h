// SPDX-License-Identifier: MIT
// The size a picture's own header says, read without decoding it: a PNG's IHDR, an SVG root's
// width, height and viewBox. Whatever reads a picture from outside asks this first, so the
// pixels it would make are known before any are made. Inline and plain C++, so the media and
// net modules use it without calling into the executable. Any thread.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

namespace eng::picture_header {

// The first bytes of an SVG searched for its root element.
inline constexpr std::size_t kRootSearch = 4096;
// The longest number read from an SVG's root: no real length needs more characters.
inline constexpr std::size_t kLongestNumber = 64;
// The sides an SVG's root may say, in its own units: the rasteriser works in float and its
// scale must stay finite both ways.
inline constexpr double kSmallestSide = 1.0 / 1024;
inline constexpr double kLargestSide = 1 << 20;

inline std::uint32_t bigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The width and height a PNG's header says, or none when the bytes are no PNG.
inline std::optional<std::pair<std::uint32_t, std::uint32_t>> pngSize(std::string_view bytes) {
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 24 || std::memcmp(p, signature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return std::pair{bigEndian32(p + 16), bigEndian32(p + 20)};
}

// The number an SVG length starts with ("12", "1.5e2px"), or 0 when it is a percentage (which
// the root's width and height cannot be measured against), is no finite number, or is longer
// than any real length.
inline double lengthOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) text.remove_prefix(1);
    if (text.size() > kLongestNumber) return 0;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || !std::isfinite(value) ||
        std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end)).starts_with('%'))
        return 0;
    return value;
}

// A viewBox's width and height ("0 0 w h", commas or spaces between), or 0s when it has not
// four finite numbers.
inline std::pair<double, double> viewBoxOf(std::string_view text) {
    double numbers[4] = {};
    for (double& n : numbers) {
        while (!text.empty() && (text.front() == ' ' || text.front() == ',' || text.front() == '\t' ||
                                 text.front() == '\n' || text.front() == '\r'))
            text.remove_prefix(1);
        if (text.starts_with('+')) text.remove_prefix(1);
        const std::size_t length = std::min(text.size(), text.find_first_of(" ,\t\n\r"));
        if (length == 0 || length > kLongestNumber) return {0, 0};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + length, n);
        if (ec != std::errc() || end != text.data() + length || !std::isfinite(n)) return {0, 0};
        text.remove_prefix(length);
    }
    return {numbers[2], numbers[3]};
}

// What parsing an SVG costs, counted outside its comments (which the parser passes over
// quickly, and which pad a picture to any size): its bytes, and its elements ('<' counted).
struct SvgWeight {
    std::size_t bytes = 0, elements = 0;
};

inline SvgWeight svgWeight(std::string_view svg) {
    SvgWeight weight;
    for (std::size_t at = 0; at < svg.size();) {
        const std::size_t comment = svg.find("<!--", at);
        const std::string_view part = svg.substr(at, comment == svg.npos ? svg.npos : comment - at);
        weight.bytes += part.size();
        weight.elements += static_cast<std::size_t>(std::count(part.begin(), part.end(), '<'));
        if (comment == svg.npos) break;
        const std::size_t end = svg.find("-->", comment + 4);
        at = end == svg.npos ? svg.size() : end + 3;
    }
    return weight;
}

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The size an SVG's root element says, when the rasteriser can use it: width and height, or a
// view box's for those it lacks, each within [kSmallestSide, kLargestSide]. The root's
// attributes are read one by one in a single pass; a tag that is not well formed ends the
// reading with what was found so far.
inline std::optional<std::pair<double, double>> svgSize(std::string_view svg) {
    // The root's tag, past any comment before it (which may name another).
    const std::string_view head = svg.substr(0, kRootSearch);
    std::size_t at = 0;
    for (;;) {
        const std::size_t root = head.find("<svg", at), comment = head.find("<!--", at);
        if (root == svg.npos) return std::nullopt;
        if (comment == svg.npos || root < comment) {
            at = root + 4;
            break;
        }
        at = head.find("-->", comment + 4);
        if (at == svg.npos) return std::nullopt;
        at += 3;
    }
    double width = 0, height = 0, boxWidth = 0, boxHeight = 0;
    bool closed = false;
    while (at < svg.size()) {
        const std::size_t start = at;
        while (at < svg.size() && isSpace(svg[at])) ++at;
        if (at >= svg.size()) break;
        if (svg[at] == '>' || svg[at] == '/') {
            closed = true;
            break;
        }
        if (at == start) break; // an attribute must follow a space
        const std::size_t nameStart = at;
        while (at < svg.size() && !isSpace(svg[at]) && svg[at] != '=' && svg[at] != '>' && svg[at] != '/') ++at;
        const std::string_view name = svg.substr(nameStart, at - nameStart);
        while (at < svg.size() && isSpace(svg[at])) ++at;
        if (at >= svg.size() || svg[at] != '=') break;
        ++at;
        while (at < svg.size() && isSpace(svg[at])) ++at;
        if (at >= svg.size() || (svg[at] != '"' && svg[at] != '\'')) break;
        const char quote = svg[at++];
        const std::size_t valueEnd = svg.find(quote, at);
        if (valueEnd == svg.npos) break;
        const std::string_view value = svg.substr(at, valueEnd - at);
        at = valueEnd + 1;
        if (name == "width") width = lengthOf(value);
        if (name == "height") height = lengthOf(value);
        if (name == "viewBox") std::tie(boxWidth, boxHeight) = viewBoxOf(value);
    }
    if (!closed) return std::nullopt;
    const double w = width > 0 ? width : boxWidth, h = height > 0 ? height : boxHeight;
    auto usable = [](double side) { return side >= kSmallestSide && side <= kLargestSide; };
    if (width < 0 || height < 0 || !usable(w) || !usable(h)) return std::nullopt;
    return std::pair{w, h};
}

} // namespace eng::picture_header
