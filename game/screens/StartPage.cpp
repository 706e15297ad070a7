// SPDX-License-Identifier: MIT
#include "game/screens/StartPage.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/Names.h"

namespace game {

// The panel's active state is the only record of whether it is up, so hiding it from elsewhere
// leaves nothing here out of step.
void StartPage::onFrame() {
    if (!engine().input().backDown()) return;
    eng::Log::info(logText::kBackKey);
    auto* panel = exitPanel.get();
    if (!panel) return;
    if (!panel->activeSelf()) {
        eng::Log::info(logText::kExitPanelShown);
        panel->setActive(true);
    } else {
        panel->setActive(false);
        eng::Log::info(logText::kExitPanelHidden);
    }
}

} // namespace game
