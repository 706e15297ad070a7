// SPDX-License-Identifier: MIT
// Lays out the active children of a UI rectangle as a grid of equal cells, row by row
// from a chosen corner (a level-select page, a shop list). It rearranges after every
// frame step, so added, removed or shown children fall into place before drawing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class GridLayout : public ComponentOf<GridLayout> {
public:
    // The corner the first cell sits in; rows run away from it.
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };

    // What sets the number of columns: the width (as many cells as fit), or constraintCount
    // as the columns, or as the rows (the columns then as many as the children need).
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vec2 cellSize{100, 100}; // canvas units
    Vec2 spacing;            // gap between cells, canvas units
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1; // columns or rows for a fixed constraint (at least 1)
    Corner startCorner = Corner::UpperLeft;
    bool centred = false; // the block of cells centred across the rectangle's width

    // Sets the anchors, pivot, size and position of each active child's UiRect (children
    // without one are skipped and take no cell).
    void arrange();
    // Number of columns arrange() uses.
    int columns() const;

    // Arranged when enabled and after every frame step.
    void onEnabled() override { arrange(); }
    void onAfterFrame() override { arrange(); }
};

} // namespace eng
