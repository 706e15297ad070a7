// SPDX-License-Identifier: MIT
// The more-games grid's host, on the panel that shows the grid: each time the panel is
// enabled it hands its objects to the catalogue manager, which builds the grid from the cache
// or downloads what is missing; while it shows "No connection", it asks the manager each frame
// to try again once the network is back.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace game {

class ShowCrossPromoGames : public eng::ComponentOf<ShowCrossPromoGames> {
public:
    eng::Handle<eng::SceneObject> prototypeButton;  // the button template, tagged "prototype", inactive
    eng::Handle<eng::SceneObject> prototypeContent; // the parent of the buttons, with the grid layout
    eng::Handle<eng::SceneObject> prototypeLoading; // shown while no catalogue is cached

    void onEnabled() override;
    void onFrame() override;
};

} // namespace game
