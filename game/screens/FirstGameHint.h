// SPDX-License-Identifier: MIT
// The first game's one hint: an overlay naming the controls of the device in use (mouse or
// finger, keys, pad), shown once per player and gone at the first pull. "FirstGameHintShown"
// is stored as it shows, so no later game, in this run or another, shows it again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Input.h"
#include "engine/ui/UiText.h"

namespace game {

class FirstGameHint : public eng::ComponentOf<FirstGameHint> {
public:
    eng::Handle<eng::UiText> line;

    // The hint's words for a device.
    static const char* textFor(eng::Device device);

    void onFirstEnabled() override;
    void onFrame() override;

private:
    eng::Device device() const;
    // Puts the device's words up; keys bound otherwise than at first are named as bound.
    void show(eng::Device device);

    eng::Device shown_ = eng::Device::Mouse;
};

} // namespace game
