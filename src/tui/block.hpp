#pragma once

// A bordered block: all four borders from a plain or rounded set, an optional title over the top
// border and one over the bottom border, each starting in the column after the left corner and
// cut so the right corner stays.

#include <array>
#include <cstdint>
#include <string_view>

#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/span.hpp"
#include "tui/style.hpp"

namespace ovix::tui {

enum class BorderSet : uint8_t { Plain, Rounded };

struct BorderSymbols {
  std::string_view top_left;
  std::string_view top_right;
  std::string_view bottom_left;
  std::string_view bottom_right;
  std::string_view vertical;
  std::string_view horizontal;
};

inline constexpr std::array<BorderSymbols, 2> kBorderSymbols{{
    {"┌", "┐", "└", "┘", "│", "─"},  // Plain
    {"╭", "╮", "╰", "╯", "│", "─"},  // Rounded
}};
static_assert(kBorderSymbols.size() == static_cast<std::size_t>(BorderSet::Rounded) + 1);

struct Block {
  BorderSet border_set = BorderSet::Rounded;
  Style border_style;  // laid over the border cells (and so under the titles)
  Style style;         // laid over the whole area before the borders
  Line title;          // over the top border
  Line bottom_title;   // over the bottom border

  // The area inside the borders: one cell in from every side.
  static Rect inner(Rect area) { return area.inner(1); }

  void render(Rect area, Buffer& buf) const;
};

}  // namespace ovix::tui
