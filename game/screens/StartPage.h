// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

// Shows and hides the start page's exit panel with the back key.
class StartPage : public eng::ComponentOf<StartPage> {
public:
    eng::Handle<eng::SceneObject> exitPanel;
    void onFrame() override;
};

} // namespace game
