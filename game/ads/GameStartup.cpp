// SPDX-License-Identifier: MIT
#include "game/ads/GameStartup.h"

#include "engine/core/Engine.h"
#include "game/Context.h"
#include "sdk/AdNetwork.h"

namespace game {

void GameStartup::onCreate() {
    Context& game = context(engine());
    // The first instance takes the slot in the context and initializes the network; a later one
    // finds the slot filled and goes straight to hiding its own loading canvas.
    if (!game.gameStartup) {
        game.gameStartup = this;
        engine().keepAcrossScenes(object());
        sdk::MobileAds::Initialize(engine(), gameUnitId);
    }
    hideLoadingCanvas();
}

void GameStartup::hideLoadingCanvas() {
    if (auto* canvas = loadingCanvas.get(); canvas && canvas->activeInHierarchy()) canvas->setActive(false);
}

} // namespace game
