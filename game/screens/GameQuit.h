// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"

namespace game {

// Closes the app through the platform's quit helper.
class GameQuit : public eng::ComponentOf<GameQuit> {
public:
    void quitApplication();
};

} // namespace game
