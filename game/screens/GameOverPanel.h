// SPDX-License-Identifier: MIT
// The game-over panel's own component: registers itself and holds the panel's promotion
// button and its image for the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"

namespace game {

class GameOverPanel : public eng::ComponentOf<GameOverPanel> {
public:
    eng::Handle<eng::Button> promoAdButton;
    eng::Handle<eng::UiImage> promoAdImage;

    void onCreate() override;
};

} // namespace game
