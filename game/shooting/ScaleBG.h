#pragma once

#include "engine/core/Component.h"

namespace game {

// Stretches the sprite on its object once so it covers the camera's view exactly.
class ScaleBG : public eng::ComponentOf<ScaleBG> {
public:
    void onFirstEnabled() override;
};

} // namespace game
