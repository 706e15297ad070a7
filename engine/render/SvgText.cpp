// SPDX-License-Identifier: MIT
#include "engine/render/SvgText.h"

#include <SDL_image.h>

#include <locale>
#include <regex>
#include <sstream>

namespace eng::svg {

namespace {

// The root element's opening tag: where it starts and its length.
std::pair<std::size_t, std::size_t> rootTag(const std::string& svg) {
    // The length stops short of the closing '>', so callers step one further to reach the content.
    const std::size_t start = svg.find("<svg");
    const std::size_t end = start == std::string::npos ? start : svg.find('>', start);
    if (end == std::string::npos) return {std::string::npos, 0};
    return {start, end - start};
}

} // namespace

std::optional<ViewBox> viewBoxOf(const std::string& svg) {
    const auto [start, length] = rootTag(svg);
    if (start == std::string::npos) return std::nullopt;
    static const std::regex attribute(R"re(\sviewBox\s*=\s*"([^"]*)")re");
    std::smatch m;
    const std::string tag = svg.substr(start, length);
    if (!std::regex_search(tag, m, attribute)) return std::nullopt;
    // Commas become spaces because stream extraction would stop at them; "0,0,50,50" reads like "0
    // 0 50 50".
    std::istringstream numbers(std::regex_replace(m[1].str(), std::regex(","), " "));
    ViewBox box{};
    // A zero width or height is refused here because placed() divides by both.
    if (!(numbers >> box.x >> box.y >> box.w >> box.h) || !(box.w > 0 && box.h > 0)) return std::nullopt;
    return box;
}

// Wraps the content in a group that scales the box to width x height, then shows only the rows
// from fromRow on. Text without a complete root element comes back unchanged.
std::string placed(const std::string& svg, const ViewBox& box, int width, int rows, int height, int fromRow) {
    const auto [start, length] = rootTag(svg);
    const std::size_t close = svg.rfind("</svg>");
    if (start == std::string::npos || close == std::string::npos || close < start + length) return svg;
    // The old size attributes must go, since the new tag writes its own; the leading space keeps
    // stroke-width from matching.
    static const std::regex size(R"re(\s(width|height|viewBox|preserveAspectRatio)\s*=\s*"[^"]*")re");
    std::ostringstream root;
    // The classic locale guarantees a decimal point in the numbers whatever the program's global
    // locale.
    root.imbue(std::locale::classic());
    root.precision(12);
    // Transforms apply right to left: with box 10 10 50 50, height 100 and fromRow 20, y = 20
    // moves to 10, scales to 20 and lands on row 0.
    root << "<svg width=\"" << width << "\" height=\"" << rows << "\" viewBox=\"0 0 " << width << ' ' << rows << '"'
         << std::regex_replace(svg.substr(start + 4, length - 4), size, "") << "><g transform=\"translate(0 "
         << -fromRow << ") scale(" << width / box.w << ' ' << height / box.h << ") translate(" << -box.x << ' '
         << -box.y << ")\">";
    return svg.substr(0, start) + root.str() + svg.substr(start + length + 1, close - start - length - 1) + "</g>" +
           svg.substr(close);
}

std::string fittedTo(const std::string& svg, int width, int height) {
    const auto box = viewBoxOf(svg);
    if (!box || width <= 0 || height <= 0) return svg;
    return placed(svg, *box, width, height, height, 0);
}

SDL_Surface* rasterise(const std::string& svg, int width, int height) {
    // The stream reads the string's own bytes without copying, so svg must outlive it. The caller
    // frees the returned surface, which is null on failure.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr;
    if (rw) SDL_RWclose(rw);
    return surface;
}

bool isSvg(const std::string& text) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    const bool svg = rw && IMG_isSVG(rw);
    if (rw) SDL_RWclose(rw);
    return svg;
}

} // namespace eng::svg
