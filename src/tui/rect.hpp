#pragma once

// A rectangle of terminal cells. Coordinates and sizes are unsigned 16-bit; edges are computed
// with saturating arithmetic, so a rectangle reaching past 65535 simply ends there.

#include <algorithm>
#include <cstdint>

#include "tui/saturating.hpp"

namespace ovix::tui {

// A terminal size in cells.
struct Size {
  uint16_t width = 0;
  uint16_t height = 0;
  friend constexpr bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t width = 0;
  uint16_t height = 0;

  constexpr uint16_t left() const { return x; }
  constexpr uint16_t top() const { return y; }
  // One past the last column / row, saturating at 65535.
  constexpr uint16_t right() const { return sat_add(x, width); }
  constexpr uint16_t bottom() const { return sat_add(y, height); }
  constexpr uint32_t area() const { return uint32_t{width} * uint32_t{height}; }
  constexpr bool is_empty() const { return width == 0 || height == 0; }
  constexpr Size size() const { return Size{width, height}; }

  constexpr bool contains(uint16_t cx, uint16_t cy) const {
    return cx >= x && cx < right() && cy >= y && cy < bottom();
  }

  // The cells both rectangles cover; empty (at the later origin) when they do not meet.
  constexpr Rect intersection(const Rect& o) const {
    uint16_t x0 = std::max(x, o.x);
    uint16_t y0 = std::max(y, o.y);
    uint16_t x1 = std::min(right(), o.right());
    uint16_t y1 = std::min(bottom(), o.bottom());
    return Rect{x0, y0, sat_sub(x1, x0), sat_sub(y1, y0)};
  }

  // The rectangle `margin` cells in from every side; empty when it does not fit.
  constexpr Rect inner(uint16_t margin) const {
    uint16_t twice = sat_add(margin, margin);
    if (width < twice || height < twice) return Rect{sat_add(x, margin), sat_add(y, margin), 0, 0};
    return Rect{sat_add(x, margin), sat_add(y, margin), static_cast<uint16_t>(width - twice),
                static_cast<uint16_t>(height - twice)};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ovix::tui
