// SPDX-License-Identifier: MIT
#include "game/screens/ControlsHint.h"

#include "engine/core/Engine.h"
#include "engine/os/TextMark.h"

namespace game {

const char* const* ControlsHint::linesFor(eng::Device device) {
    // TRANSLATORS: each hint is two lines, shown one above the other; each line is a text of
    // its own, so keep each about as long as the English one.
    static const char* const mouse[] = {N_("Press on the string and drag back"),
                                        N_("to aim and pull. Let go to shoot!")};
    static const char* const touch[] = {N_("Touch the string and drag back"), N_("to aim and pull. Let go to shoot!")};
    static const char* const keys[] = {N_("Up and Down aim. Hold Space"), N_("to pull, let go to shoot!")};
    static const char* const pad[] = {N_("The stick aims, the trigger"), N_("pulls. Let go to shoot!")};
    switch (device) {
    case eng::Device::Mouse: return mouse;
    case eng::Device::Touch: return touch;
    case eng::Device::Keys: return keys;
    case eng::Device::Pad: return pad;
    }
    return mouse;
}

void ControlsHint::onFirstEnabled() {
    // A touch screen's player has a finger, whatever came last.
    const eng::Device device = engine().screen().touchPlatform && engine().input().lastDevice() == eng::Device::Mouse
                                   ? eng::Device::Touch
                                   : engine().input().lastDevice();
    show(device);
}

void ControlsHint::onFrame() {
    const eng::Device device = engine().input().lastDevice();
    // Comparing with shown_ avoids setting the texts every frame. On a touch platform a mouse
    // report is ignored, so the hint already showing stays.
    if (device != shown_ && !(device == eng::Device::Mouse && engine().screen().touchPlatform)) show(device);
}

void ControlsHint::show(eng::Device device) {
    shown_ = device;
    const char* const* lines = linesFor(device);
    if (auto* t = firstLine.get()) t->setText(lines[0]);
    if (auto* t = secondLine.get()) t->setText(lines[1]);
}

} // namespace game
