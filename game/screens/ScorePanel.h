// The score panel that ends every game: each time it is shown it reads the records from
// the settings store into its two texts.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiText.h"

namespace game {

class ScorePanel : public eng::ComponentOf<ScorePanel> {
public:
    eng::Handle<eng::UiText> previousScoreText;
    eng::Handle<eng::UiText> bestScoreText;

    void onEnabled() override;
};

} // namespace game
