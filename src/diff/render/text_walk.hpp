#pragma once

// The one walk over a row's text that both the row layout and the measures take: grapheme by
// grapheme through the toolkit's symbol rule (control and invalid text becomes U+FFFD), except a
// lone tab, which runs to the next multiple of four of the logical column.

#include <cstdint>
#include <string_view>

#include "tui/text.hpp"

namespace ovix::diff::render {

// Columns a tab takes when it starts at logical column `column`: up to the next multiple of four.
// Drawing, wrapping and the widest-row measure all take it from here.
constexpr std::uint16_t tab_run(std::uint64_t column) { return static_cast<std::uint16_t>(4 - column % 4); }

struct TextCell {
  tui::Grapheme grapheme;     // offset into the text, symbol, display width
  std::uint64_t column = 0;   // logical column where it starts, from the first byte of the text
  std::uint16_t width = 0;    // columns: the tab's run, else the symbol's display width
  bool tab = false;
};

// Calls `f(const TextCell&)` for each grapheme of `text` in order.
template <class F>
void walk_text(std::string_view text, F&& f) {
  std::uint64_t column = 0;
  for (const tui::Grapheme& g : tui::graphemes(text)) {
    TextCell cell{g, column, g.width, false};
    if (g.length == 1 && text[g.offset] == '\t') {
      cell.tab = true;
      cell.width = tab_run(column);
    }
    f(static_cast<const TextCell&>(cell));
    column += cell.width;
  }
}

// The columns `text` takes as drawn, tabs expanded.
inline std::uint64_t drawn_width(std::string_view text) {
  std::uint64_t end = 0;
  walk_text(text, [&](const TextCell& cell) { end = cell.column + cell.width; });
  return end;
}

}  // namespace ovix::diff::render
