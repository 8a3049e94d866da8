#pragma once

// The cell buffer a frame is drawn into. Every cell holds one grapheme cluster (its sanitised
// symbol) with resolved colours and modifiers. A wide cluster occupies its cell and the one to its
// right, which is marked as its continuation (empty symbol); overwriting either half blanks the
// other, a wide cluster that does not fit is not drawn, and drawing outside the area is ignored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tui/rect.hpp"
#include "tui/style.hpp"
#include "tui/text.hpp"

namespace ovix::tui {

struct Cell {
  std::string symbol = " ";  // empty: the right half of the wide cluster to the left
  Color fg;
  Color bg;
  Modifier modifier = Modifier::None;

  bool is_continuation() const { return symbol.empty(); }
  // Lays `s` over the cell: colours it sets win, its modifiers are added and removed.
  void patch(const Style& s);

  friend bool operator==(const Cell&, const Cell&) = default;
};

class Buffer {
 public:
  Buffer() = default;
  explicit Buffer(Rect area);

  Rect area() const { return area_; }
  // Changes the area; every cell becomes blank.
  void resize(Rect area);
  // Every cell blank with the terminal's default colours and no modifiers.
  void reset();

  // The cell at (x, y), or nullptr outside the area.
  const Cell* cell(uint16_t x, uint16_t y) const;
  // All cells, row by row from the top-left one.
  const std::vector<Cell>& cells() const { return cells_; }

  // Lays `s` over every cell of `r` inside the area.
  void set_style(Rect r, const Style& s);
  // Resets every cell of `r` inside the area to blank and unstyled (wide clusters cut by the
  // edge of `r` are blanked whole).
  void clear(Rect r);

  // Draws one cluster at (x, y) with `s` laid over the cell. Zero-width clusters and clusters that
  // do not fit are not drawn; returns whether it was drawn.
  bool set_grapheme(uint16_t x, uint16_t y, const Grapheme& g, const Style& s);

  // Draws the clusters of `text` from (x, y) rightwards, within at most `max_width` columns and
  // the area; stops at the first cluster that does not fit. Returns the column after the last
  // cluster drawn (or `x`).
  uint16_t set_stringn(uint16_t x, uint16_t y, std::string_view text, std::size_t max_width, const Style& s);
  uint16_t set_string(uint16_t x, uint16_t y, std::string_view text, const Style& s) {
    return set_stringn(x, y, text, kMaxCell, s);
  }

 private:
  std::size_t index(uint16_t x, uint16_t y) const {
    return std::size_t{static_cast<uint16_t>(y - area_.y)} * area_.width + static_cast<uint16_t>(x - area_.x);
  }
  // Detaches the cell at (x, y) from a wide cluster it is half of, blanking the other half.
  void release(uint16_t x, uint16_t y);

  Rect area_;
  std::vector<Cell> cells_;
};

}  // namespace ovix::tui
