#include "tui/buffer.hpp"
#include "tui/saturating.hpp"

#include <cstdint>
#include <ostream>

#include "platform/utf8.hpp"

namespace ovix::tui {

namespace {

// The buffer's own guard: whatever a caller passes as a symbol, nothing but valid UTF-8 without
// C0, C1 or DEL is stored, so no cell can ever carry an escape sequence to the terminal; nor a
// symbol that starts with a hidden code point or a mark without its base, which the terminal
// could draw at another width than the cell's, or not at all.
bool is_safe_symbol(std::string_view s) {
  if (s.size() == 1) return s[0] >= 0x20 && s[0] != 0x7F;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return false;
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return false;
  }
  if (!platform::is_valid_utf8(s)) return false;
  std::size_t pos = 0;
  const char32_t first = platform::decode_utf8(s, pos).value_or(U'\uFFFD');
  return !is_hidden_code_point(first) && !is_base_less(first);
}

// An escape from the text services: printable ASCII, one cell per character.
bool is_escape_symbol(std::string_view s, uint8_t width) {
  if (s.size() != width) return false;
  for (const char c : s) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

void blank(Cell& c) { c.symbol.assign(" "); }

}  // namespace

std::ostream& operator<<(std::ostream& out, const CellSymbol& s) { return out << s.view(); }

void Cell::patch(const Style& s) {
  if (s.fg) fg = *s.fg;
  if (s.bg) bg = *s.bg;
  modifier = (modifier & ~s.sub_modifier) | s.add_modifier;
}

Buffer::Buffer(Rect area) { resize(area); }

void Buffer::resize(Rect area) {
  area_ = area;
  cells_.assign(area.area(), Cell{});
}

void Buffer::reset() {
  for (auto& c : cells_) {
    blank(c);
    c.fg = Color{};
    c.bg = Color{};
    c.modifier = Modifier::None;
  }
}

const Cell* Buffer::cell(uint16_t x, uint16_t y) const {
  if (!area_.contains(x, y)) return nullptr;
  return &cells_[index(x, y)];
}

void Buffer::release(uint16_t x, uint16_t y) {
  Cell& c = cells_[index(x, y)];
  if (c.is_continuation()) {
    if (x > area_.x) blank(cells_[index(x - 1, y)]);
    return;
  }
  if (x + 1 < area_.right() && cells_[index(x + 1, y)].is_continuation()) blank(cells_[index(x + 1, y)]);
}

void Buffer::set_style(Rect r, const Style& s) {
  if (!s.fg && !s.bg && s.add_modifier == Modifier::None && s.sub_modifier == Modifier::None) return;
  const Rect a = r.intersection(area_);
  for (uint16_t y = a.y; y < a.bottom(); ++y) {
    for (uint16_t x = a.x; x < a.right(); ++x) cells_[index(x, y)].patch(s);
  }
}

void Buffer::clear(Rect r) {
  const Rect a = r.intersection(area_);
  for (uint16_t y = a.y; y < a.bottom(); ++y) {
    for (uint16_t x = a.x; x < a.right(); ++x) {
      release(x, y);
      cells_[index(x, y)] = Cell{};
    }
  }
}

bool Buffer::set_grapheme(uint16_t x, uint16_t y, const Grapheme& g, const Style& s) {
  if (g.width == 0) return false;
  std::string_view symbol = g.symbol;
  uint8_t width = g.width;
  if (width > 2) {
    // An escape is drawn whole or not at all.
    if (!is_escape_symbol(symbol, width)) {
      symbol = kReplacement;
      width = 1;
    } else {
      if (!area_.contains(x, y) || !area_.contains(sat_add(x, static_cast<uint16_t>(width - 1)), y)) return false;
      for (uint8_t i = 0; i < width; ++i) {
        set_grapheme(static_cast<uint16_t>(x + i), y, Grapheme{g.offset, g.length, symbol.substr(i, 1), 1}, s);
      }
      return true;
    }
  }
  if (symbol.empty() || !is_safe_symbol(symbol)) {
    symbol = kReplacement;
    width = 1;
  }
  if (!area_.contains(x, y)) return false;
  if (width == 2 && !area_.contains(sat_add(x, 1), y)) return false;
  // A wide cluster whose left half is covered, or whose right half is, loses its other half.
  const std::size_t i = index(x, y);
  if (cells_[i].is_continuation() && x > area_.x) blank(cells_[i - 1]);
  if (x + width < area_.right() && cells_[i + width].is_continuation()) blank(cells_[i + width]);
  Cell& head = cells_[i];
  head.symbol.assign(symbol);
  head.patch(s);
  if (width == 2) {
    Cell& tail = cells_[i + 1];
    tail.symbol.clear();
    tail.fg = head.fg;
    tail.bg = head.bg;
    tail.modifier = head.modifier;
  }
  return true;
}

uint16_t Buffer::set_stringn(uint16_t x, uint16_t y, std::string_view text, std::size_t max_width, const Style& s) {
  thread_local std::vector<Grapheme> clusters;
  clusters.clear();
  append_graphemes(text, clusters);
  std::size_t used = 0;
  uint16_t col = x;
  for (const auto& g : clusters) {
    if (g.width == 0) continue;
    if (used + g.width > max_width) break;
    if (uint32_t{col} + g.width > kMaxCell) break;
    if (col >= area_.x && !set_grapheme(col, y, g, s)) break;
    used += g.width;
    col = sat_add(col, g.width);
  }
  return col;
}

}  // namespace ovix::tui
