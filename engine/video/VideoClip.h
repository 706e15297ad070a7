// SPDX-License-Identifier: MIT
// A video clip of the game: a file in <assets>/video, named with its extension ("promo.mp4").
#pragma once

#include <memory>
#include <string>

namespace eng {

struct VideoClip {
    std::string name; // file name in <assets>/video, e.g. "promo.mp4"
};

using VideoClipRef = std::shared_ptr<const VideoClip>;

} // namespace eng
