// SPDX-License-Identifier: MIT
// A sound clip: a named sound with its length; the audio backend finds its samples.
#pragma once

#include <memory>
#include <string>

namespace eng {

struct SoundClip {
    std::string name; // asset name, e.g. "swoosh"
    float length = 0; // seconds
};

using SoundClipRef = std::shared_ptr<const SoundClip>;

} // namespace eng
