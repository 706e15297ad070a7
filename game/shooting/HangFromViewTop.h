// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"

namespace game {

// Keeps its object's origin (the top of a hanging picture: the flag's string) on the top edge of
// the camera's view, so what hangs from the sky is tied to it in any window shape; placed again
// when the view's height changes (a resize, fullscreen).
class HangFromViewTop : public eng::ComponentOf<HangFromViewTop> {
public:
    void onFirstEnabled() override;
    void onFrame() override;

private:
    void place();
    float placedTop_ = 0;
    bool placed_ = false;
};

} // namespace game
