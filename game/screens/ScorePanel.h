// SPDX-License-Identifier: MIT
// The score panel that ends every game: each time it is shown it reads the records from
// the settings store into its two texts, and marks a game that beat the best score it began
// with by "New best!" and its own sound (an equal score is no new best).
#pragma once

#include "engine/audio/SoundClip.h"
#include "engine/core/Component.h"
#include "engine/ui/UiText.h"

namespace game {

class ScorePanel : public eng::ComponentOf<ScorePanel> {
public:
    eng::Handle<eng::UiText> previousScoreText;
    eng::Handle<eng::UiText> bestScoreText;
    eng::Handle<eng::UiText> newBestText; // shown only for a new best
    eng::SoundClipRef newBestSFX;

    void onEnabled() override;
};

} // namespace game
