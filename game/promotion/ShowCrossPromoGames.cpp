#include "game/promotion/ShowCrossPromoGames.h"

#include "game/Context.h"
#include "game/promotion/CrossPromotionAds.h"

namespace game {

void ShowCrossPromoGames::onEnabled() {
    if (auto* manager = context(engine()).crossPromotionAds.get())
        manager->Show(&object(), PrototypeButton.get(), PrototypeContent.get(), PrototypeLoading.get());
}

} // namespace game
