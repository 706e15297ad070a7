// SPDX-License-Identifier: MIT
// SVG text rewritten for the rasteriser: a picture placed at exactly the pixel size it is
// drawn, or one band of its rows, so the rasteriser's own scale is 1 and no edge is cut by
// rounding. SDL_image's rasteriser reads paths, basic shapes and gradients.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace eng::svg {

struct ViewBox {
    double x, y, w, h;
};

// The root's viewBox, when it has one of four numbers with a size.
std::optional<ViewBox> viewBoxOf(const std::string& svg);
// The rows [fromRow, fromRow + rows) of the picture drawn at width x height pixels, as an SVG
// of exactly width x rows pixels. A picture of another shape is stretched: it is drawn
// stretched anyway, and so is rasterised at the size it is drawn and copied pixel for pixel.
std::string placed(const std::string& svg, const ViewBox& box, int width, int rows, int height, int fromRow);
// The whole picture as an SVG of exactly width x height pixels (see placed).
std::string fittedTo(const std::string& svg, int width, int height);
// Rasterises SVG text at width x height pixels (any thread); null when it cannot be read.
SDL_Surface* rasterise(const std::string& svg, int width, int height);
// Whether the text is an SVG the rasteriser takes (checked up front: the rasteriser leaks a
// little on text that is no SVG at all).
bool isSvg(const std::string& text);

} // namespace eng::svg
