// SPDX-License-Identifier: MIT
// The how-to-play screen's first step in the words of what the player last played with: the
// mouse, a finger, the keys or a gamepad. It follows a change while the screen is up.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Input.h"
#include "engine/ui/UiText.h"

namespace game {

class ControlsHint : public eng::ComponentOf<ControlsHint> {
public:
    eng::Handle<eng::UiText> firstLine;
    eng::Handle<eng::UiText> secondLine;

    // The two lines for a device.
    static const char* const* linesFor(eng::Device device);

    void onFirstEnabled() override;
    void onFrame() override;

private:
    void show(eng::Device device);
    eng::Device shown_ = eng::Device::Mouse;
};

} // namespace game
