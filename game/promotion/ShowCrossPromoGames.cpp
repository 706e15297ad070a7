/*
 * Enabling this component passes its own object to CrossPromotionAds::Show; without a manager
 * instance nothing happens.
 */
#include "game/promotion/ShowCrossPromoGames.h"

#include "game/promotion/CrossPromotionAds.h"

namespace game {

void ShowCrossPromoGames::onEnabled() {
    if (auto* manager = CrossPromotionAds::instance.get())
        manager->Show(&object(), PrototypeButton.get(), PrototypeContent.get(), PrototypeLoading.get());
}

} // namespace game
