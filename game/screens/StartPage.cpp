#include "game/screens/StartPage.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

void StartPage::onFrame() {
    if (!engine().input().backDown()) return;
    // The log texts are the design's own; log readers look for them as they stand.
    eng::Log::info("escape....");
    auto* panel = ExitPanel.get();
    if (!panel) return;
    if (!panel->activeSelf()) {
        eng::Log::info("hided main panel...");
        panel->setActive(true);
    } else {
        panel->setActive(false);
        eng::Log::info("Showing main panel...");
    }
}

} // namespace game
