// SPDX-License-Identifier: MIT
#include "game/promotion/UIFlexibleGridController.h"

#include <cmath>
#include <sstream>

#include "engine/core/Log.h"

namespace game {

// Works out the grid's fixed cell size the first time the component is enabled. The handles are
// checked and the rectangle's ratio is stored before updateCellSizes runs, because that method
// uses the handles unchecked and may read the ratio. A flexible grid is left as it is, with a
// warning.
void UIFlexibleGridController::onFirstEnabled() {
    if (!rt || !glg) {
        eng::Log::error("UIFlexibleGridController on " + objectPathName(object()) +
                        " has no UI rectangle or no grid layout to fit");
        return;
    }
    const eng::Vec2 size = rt->rectSize();
    lastWidth = size.x;
    lastHeight = size.y;
    cellAspectRatio = size.y != 0 ? size.x / size.y : 0;
    if (glg->constraint == eng::GridLayout::Constraint::Flexible) {
        eng::Log::warning("the grid layout of " + objectPathName(object()) +
                          " fits its own cells (flexible constraint): UIFlexibleGridController is not needed there and "
                          "can be removed");
        return;
    }
    updateCellSizes();
}

void UIFlexibleGridController::updateCellSizes() {
    const eng::Vec2 size = rt->rectSize();
    const auto count = static_cast<float>(glg->constraintCount);
    float w = size.x / count;
    float h = size.y / count;
    // A constraint count of 0 makes the divisions infinite or NaN; such sizes, and zero ones,
    // leave the layout's old cells and spacing in place.
    if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h)) {
        std::ostringstream line;
        line << "Invalid width (" << w << ") or height (" << h << ") at " << objectPathName(object());
        eng::Log::error(line.str());
        return;
    }
    if (!keepSpacingZero) {
        w = std::trunc(w);
        h = std::trunc(h);
    }
    if (keepAspectRatio) h = w * cellAspectRatio;
    // Example with keepAspectRatio off: a rectangle 600 high and a count of 3 give h = 200, so
    // cells are 160 wide and 187 high.
    glg->cellSize = {h / 1.25f, h - 13};
    glg->spacing = {cellGap, cellGap};
}

// Prepends each ancestor's name up to the root, giving for example "Canvas/Panel/Grid".
std::string UIFlexibleGridController::objectPathName(const eng::SceneObject& t) {
    std::string path = t.name();
    for (const eng::SceneObject* p = t.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

} // namespace game
