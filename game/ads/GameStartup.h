// SPDX-License-Identifier: MIT
// Starts the ad network once for the whole run and lifts the loading canvas over the first
// screen. The first one keeps its object alive across scene changes.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class GameStartup : public eng::ComponentOf<GameStartup> {
public:
    eng::Handle<eng::SceneObject> loadingCanvas;
    std::string gameUnitId; // the app's identifier at the ad network (run setting "ads.app_id")

    void hideLoadingCanvas();

    void onCreate() override;
};

} // namespace game
