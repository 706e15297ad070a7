// SPDX-License-Identifier: MIT
// Makes a panel of a canvas modal. While the panel is up (active in the hierarchy), its canvas
// presses, hovers and focuses only the buttons inside the topmost such panel (the last one in
// drawing order): a press anywhere else, on its shade or beside its box, reaches nothing, and
// the keys cannot walk to a control beneath it.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace eng {

class UiImage;

class ModalPanel : public ComponentOf<ModalPanel> {
public:
    // The back key's answer while this is its canvas's topmost open panel, called in the input
    // step of the frame the key goes down; nothing else then sees the key (its release neither).
    // Empty: the key goes on to whatever the game does with it.
    std::function<void()> onBack;
    // True: the open panels beneath this one stay within reach too, down to the first that does
    // not keep them (a panel shown together with another one); the rest of the canvas does not.
    bool keepsPanelsBeneath = false;
    // A shade of the panel's own that lies elsewhere in the canvas, drawn before it: shown while
    // the panel is up, hidden while it is not. It dims what is beneath the panel yet not the
    // panels drawn between the two (one the panel is shown together with).
    Handle<UiImage> shadeBeneath;

    void onEnabled() override;
    void onDisabled() override;
};

} // namespace eng
