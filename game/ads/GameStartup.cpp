#include "game/ads/GameStartup.h"

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "sdk/AdNetwork.h"

namespace game {

void GameStartup::onCreate() {
    Context& game = context(engine());
    if (!game.gameStartup) {
        game.gameStartup = this;
        engine().keepAcrossScenes(object());
        sdk::MobileAds::Initialize(engine(), GameUnitId);
    }
    HideLoadingCanvas();
}

void GameStartup::HideLoadingCanvas() {
    if (auto* canvas = LoadingCanvas.get(); canvas && canvas->activeInHierarchy()) canvas->setActive(false);
}

} // namespace game
