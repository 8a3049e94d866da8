#pragma once

// A paragraph of styled lines drawn into a rectangle: left or centred, wrapped at word boundaries
// (with or without trimming leading blanks) or cut at the right edge, scrolled by rows and, when
// not wrapped, by columns. Clusters are never split: one that does not fit is not drawn.

#include <cstdint>
#include <optional>
#include <vector>

#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/span.hpp"
#include "tui/style.hpp"

namespace ovix::tui {

enum class Alignment : uint8_t { Left, Center };

// Word wrapping: a line breaks at blanks, the blanks at a break are dropped, and a word wider than
// the area is broken between clusters. With `trim`, every row starts without leading blanks;
// without it, a line's own indentation is kept.
struct Wrap {
  bool trim = false;
};

struct Paragraph {
  std::vector<Line> lines;
  Style style;                         // laid over the whole area first
  Alignment alignment = Alignment::Left;
  std::optional<Wrap> wrap;            // none: one row per line, cut at the right
  uint16_t scroll_y = 0;               // rows (after wrapping) hidden above the area
  uint16_t scroll_x = 0;               // columns hidden left of the area (unwrapped only)

  void render(Rect area, Buffer& buf) const;
};

}  // namespace ovix::tui
