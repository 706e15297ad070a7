// SPDX-License-Identifier: MIT
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/ui/UiRect.h"

namespace eng {

// Places active children that have a UiRect into equal cells, counted in child order. arrange()
// asks columns() for the grid's width, then turns a running index into row and column. Both apply
// the same child test, so skipped children leave no gap.
int GridLayout::columns() const {
    const int count = std::max(1, constraintCount);
    if (constraint == Constraint::FixedColumnCount) return count;
    if (constraint == Constraint::FixedRowCount) {
        int children = 0;
        for (auto& child : object().children())
            if (child->activeSelf() && child->getComponent<UiRect>()) ++children;
        // Rounds up: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
        return std::max(1, (children + count - 1) / count);
    }
    const auto* rect = object().getComponent<UiRect>();
    const float step = cellSize.x + spacing.x;
    if (!rect || step <= 0) return 1;
    // n cells have only n - 1 gaps, so one spacing is added to the width: 320 with cells of 100
    // and gaps of 10 gives 330 / 110 = 3.
    return std::max(1, static_cast<int>(std::floor((rect->rectSize().x + spacing.x) / step)));
}

void GridLayout::arrange() {
    const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
    const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
    const Vec2 corner{right ? 1.0f : 0.0f, lower ? 0.0f : 1.0f};
    const int cols = columns();
    int index = 0;
    float shift = 0; // from the start corner, to centre the block
    if (centred) {
        int cells = 0;
        for (auto& child : object().children())
            if (child->activeSelf() && child->getComponent<UiRect>()) ++cells;
        // A single part-filled row is centred by its own cells, not by the columns that would fit.
        const int used = std::min(cols, cells);
        const auto* own = object().getComponent<UiRect>();
        if (own && used > 0)
            shift = (own->rectSize().x - (static_cast<float>(used) * (cellSize.x + spacing.x) - spacing.x)) * 0.5f;
    }
    for (auto& child : object().children()) {
        auto* rect = child->activeSelf() ? child->getComponent<UiRect>() : nullptr;
        if (!rect) continue;
        const int row = index / cols, col = index % cols;
        const float x = shift + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x * 0.5f;
        const float y = static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y * 0.5f;
        rect->anchorMin = rect->anchorMax = corner;
        rect->pivot = {0.5f, 0.5f};
        rect->sizeDelta = cellSize;
        // Offsets run inward from the corner, hence the signs.
        rect->anchoredPosition = {right ? -x : x, lower ? y : -y};
        ++index;
    }
}

} // namespace eng
