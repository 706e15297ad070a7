// SPDX-License-Identifier: MIT
// Fits the more-games grid's cells to its rectangle once, when first enabled: a cell as tall
// as the rectangle's height shared by the constraint count (less 13 units for the name), and
// as wide as that height / 1.25, cellGap units apart.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiRect.h"

namespace game {

class UIFlexibleGridController : public eng::ComponentOf<UIFlexibleGridController> {
public:
    eng::Handle<eng::UiRect> rt;      // normally the content holder's
    eng::Handle<eng::GridLayout> glg; // normally the content holder's
    float lastWidth = 0;
    float lastHeight = 0;
    float cellAspectRatio = 0;
    bool scaleOnlyOnStartup = true;
    bool keepAspectRatio = false; // the height follows from the width and cellAspectRatio
    bool keepSpacingZero = true;  // false: the sizes are cut to whole numbers
    float cellGap = 10;           // units between two cells, across and down

    void onFirstEnabled() override;

private:
    void updateCellSizes();
    static std::string objectPathName(const eng::SceneObject& t);
};

} // namespace game
