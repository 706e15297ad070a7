// SPDX-License-Identifier: MIT
#include "game/promotion/ShowCrossPromoGames.h"

#include "game/Context.h"
#include "game/promotion/CrossPromotionAds.h"

namespace game {

// Forwards the panel's enable and frame events to the context's crossPromotionAds manager, handing
// over its own object and the three prototypes; with no manager both do nothing.
void ShowCrossPromoGames::onEnabled() {
    if (auto* manager = context(engine()).crossPromotionAds.get())
        manager->show(&object(), prototypeButton.get(), prototypeContent.get(), prototypeLoading.get());
}

void ShowCrossPromoGames::onFrame() {
    if (auto* manager = context(engine()).crossPromotionAds.get()) manager->retryIfReconnected();
}

} // namespace game
