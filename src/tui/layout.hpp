#pragma once

// The rectangle splitter: divides a rectangle along one axis by Length and Min constraints.
//
// Minimums are served first (in order, as far as the space goes), then lengths in order from what
// is left, and any remainder is shared out among the Min parts (earlier parts take the odd
// cells). A Min therefore wins over a Length when space is short, and space no Min can take stays
// unused after the last part. Parts follow each other without gaps, across the whole other axis.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "tui/rect.hpp"

namespace ovix::tui {

enum class Direction : uint8_t {
  Horizontal,  // parts side by side, left to right
  Vertical,    // parts stacked, top to bottom
};

struct Constraint {
  enum class Kind : uint8_t { Length, Min };
  Kind kind = Kind::Length;
  uint16_t value = 0;

  static constexpr Constraint length(uint16_t n) { return Constraint{Kind::Length, n}; }
  static constexpr Constraint min(uint16_t n) { return Constraint{Kind::Min, n}; }
};

// Fills `parts` (one per constraint) with the split of `area`.
void split_into(Rect area, Direction direction, std::span<const Constraint> constraints, std::span<Rect> parts);

// The split of `area`, one rectangle per constraint:
//   auto [list, buttons] = split(area, Direction::Vertical, {Constraint::min(1), Constraint::length(1)});
template <std::size_t N>
std::array<Rect, N> split(Rect area, Direction direction, const Constraint (&constraints)[N]) {
  std::array<Rect, N> parts{};
  split_into(area, direction, std::span<const Constraint>(constraints, N), parts);
  return parts;
}

}  // namespace ovix::tui
