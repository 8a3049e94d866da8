/*
 * Draws a bordered box into a Buffer in layers, where later ones overwrite earlier ones: area
 * style, edges, corners, then titles. The area is clipped to the buffer first, so a block reaching
 * past it gets its border along the visible part. Titles are drawn by Paragraph.
 */
#include "tui/block.hpp"

#include "tui/paragraph.hpp"
#include "tui/saturating.hpp"

namespace ovix::tui {

namespace {

void put(Buffer& buf, uint16_t x, uint16_t y, std::string_view symbol, const Style& s) {
  buf.set_grapheme(x, y, Grapheme{0, symbol.size(), symbol, 1}, s);
}

// A title over a border row, between the corners.
void render_title(const Line& title, uint16_t y, Rect area, Buffer& buf) {
  // A width of 2 is used up by the corners.
  if (title.spans.empty() || area.width <= 2) return;
  Paragraph p;
  p.lines.push_back(title);
  p.render(Rect{sat_add(area.x, 1), y, sat_sub(area.width, 2), 1}, buf);
}

}  // namespace

void Block::render(Rect area, Buffer& buf) const {
  area = area.intersection(buf.area());
  if (area.is_empty()) return;
  buf.set_style(area, style);
  const BorderSymbols& b = kBorderSymbols[static_cast<std::size_t>(border_set)];
  const uint16_t x0 = area.x;
  const uint16_t y0 = area.y;
  // Last column and row, inclusive; the area is not empty here, so the subtraction cannot wrap.
  const uint16_t x1 = static_cast<uint16_t>(area.right() - 1);
  const uint16_t y1 = static_cast<uint16_t>(area.bottom() - 1);
  for (uint16_t x = sat_add(x0, 1); x < x1; ++x) {
    put(buf, x, y0, b.horizontal, border_style);
    put(buf, x, y1, b.horizontal, border_style);
  }
  for (uint16_t y = sat_add(y0, 1); y < y1; ++y) {
    put(buf, x0, y, b.vertical, border_style);
    put(buf, x1, y, b.vertical, border_style);
  }
  // In an area one cell wide or high, corners share cells and the last one written stays: a 1x1
  // area shows bottom_right.
  put(buf, x0, y0, b.top_left, border_style);
  put(buf, x1, y0, b.top_right, border_style);
  put(buf, x0, y1, b.bottom_left, border_style);
  put(buf, x1, y1, b.bottom_right, border_style);
  render_title(title, y0, area, buf);
  render_title(bottom_title, y1, area, buf);
}

}  // namespace ovix::tui
