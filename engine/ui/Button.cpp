// SPDX-License-Identifier: MIT
#include "engine/ui/Button.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace eng {

void Button::addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

void Button::click() {
    // A listener may add listeners or clear them; this click calls the ones there now.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
        if (l) l();
}

bool Button::contains(Vec2 p) const {
    const auto* rect = object().getComponent<UiRect>();
    return rect && rect->screenRect().contains(p);
}

} // namespace eng
