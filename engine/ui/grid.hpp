#pragma once
// The widget toolkit's grid layout: lines up the shown children of its object in rows of
// cells, left to right and top to bottom, so a screen can fill a panel with buttons without
// placing each one.

#include <cstdint>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace engine::ui {

// Arranges the active children of its object when it is switched on, and again whenever
// Reposition is asked for. Each row holds Columns cells of CellSize (world units); the first
// row's centre line is the object's origin and the rows run downward. With Centered each row of
// the full width is centred on the origin; otherwise the first cell sits on it. Children that
// are hidden keep their place out of the count.
class GridLayout : public Component {
  public:
    std::int32_t Columns = 5;  // cells a row; 0 or less: one row
    Vec2 CellSize{1, 1};
    bool Centered = true;

    void OnEnable() override { Reposition(); }
    // Puts every active child into its cell now (their z stays).
    void Reposition();
};

}  // namespace engine::ui
