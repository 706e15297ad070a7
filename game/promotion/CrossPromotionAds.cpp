#include "game/promotion/CrossPromotionAds.h"

#include "engine/core/Engine.h"

namespace game {

void CrossPromotionAds::onCreate() {
    jsonPath = (engine().dataDirectory() / "Resources" / "crosspromotion.json").string();
    if (instance) return;
    instance = this;
    engine().keepAcrossScenes(object());
}

} // namespace game
