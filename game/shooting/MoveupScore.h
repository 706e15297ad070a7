// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/Component.h"

namespace game {

// Lets the score-up effect float upwards at one world unit per second.
class MoveupScore : public eng::ComponentOf<MoveupScore> {
public:
    void onFrame() override;
};

} // namespace game
