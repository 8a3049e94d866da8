/*
 * Models a small terminal: it takes the bytes a program writes and keeps the grid of cells they
 * produce, for comparison with a tui::Buffer. feed() splits its input into text, which reaches the
 * grid through put_text() and put_cluster(), and escape sequences, which move the cursor, clear
 * the grid or change the pen that styles later clusters. Grid, cursor, pen and pending wrap carry
 * over between calls, but parsing does not, so a sequence or cluster must arrive whole within one
 * call. Input outside the small accepted set goes to fault().
 */
#include "support/virtual_screen.hpp"

#include <unistr.h>

#include <charconv>
#include <sstream>

#include "tui/text.hpp"

namespace ovix::test {

namespace {

// Splits at semicolons, an empty part counting as 0: "1;;3" gives 1, 0, 3, while empty `params`
// give an empty list. `ok` is only ever cleared here, so the caller must start it as true; after a
// bad part the list still grows, keeping later positions in place.
std::vector<unsigned> numbers(std::string_view params, bool& ok) {
  std::vector<unsigned> out;
  if (params.empty()) return out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = params.find(';', start);
    std::string_view part = params.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    unsigned v = 0;
    if (!part.empty()) {
      auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
      if (ec != std::errc() || p != part.data() + part.size()) ok = false;
    }
    out.push_back(v);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

std::string describe(const tui::Color& c) {
  switch (c.kind) {
    case tui::Color::Kind::Default: return "default";
    case tui::Color::Kind::Basic: return "basic " + std::to_string(c.index);
    case tui::Color::Kind::Indexed: return "indexed " + std::to_string(c.index);
    case tui::Color::Kind::Rgb:
      return "rgb " + std::to_string(c.rgb.r) + "," + std::to_string(c.rgb.g) + "," + std::to_string(c.rgb.b);
  }
  return "?";
}

}  // namespace

VirtualScreen::VirtualScreen(uint16_t width, uint16_t height)
    : width_(width), height_(height), cells_(std::size_t{width} * height) {}

void VirtualScreen::resize(uint16_t width, uint16_t height) {
  std::vector<Cell> cells(std::size_t{width} * height);
  for (uint16_t y = 0; y < std::min(height, height_); ++y) {
    for (uint16_t x = 0; x < std::min(width, width_); ++x) cells[std::size_t{y} * width + x] = at(x, y);
    // A wide cluster cut by the new right edge disappears.
    if (width < width_ && width > 0 && at(width, y).symbol.empty()) cells[std::size_t{y} * width + width - 1] = Cell{};
  }
  // The old cells and sizes stay in force until the copy is done, because at() reads them in the
  // loop above.
  cells_ = std::move(cells);
  width_ = width;
  height_ = height;
  cx_ = std::min<uint16_t>(cx_, width > 0 ? width - 1 : 0);
  cy_ = std::min<uint16_t>(cy_, height > 0 ? height - 1 : 0);
  pending_wrap_ = false;
}

void VirtualScreen::feed(std::string_view bytes) {
  std::size_t text_start = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b || b < 0x20 || b == 0x7f) {
      // Text collected so far is written before the control byte is handled, so it gets the pen
      // and cursor in force when it was sent.
      put_text(bytes.substr(text_start, i - text_start));
      if (b == 0x1b) {
        i = escape(bytes, i);
      } else {
        fault("control byte " + std::to_string(b));
        ++i;
      }
      text_start = i;
      continue;
    }
    ++i;
  }
  put_text(bytes.substr(text_start));
}

void VirtualScreen::put_text(std::string_view text) {
  if (text.empty()) return;
  // u8_check returns null for valid text and otherwise a pointer to the first bad unit; one bad
  // unit drops the whole run.
  if (u8_check(reinterpret_cast<const uint8_t*>(text.data()), text.size()) != nullptr) {
    fault("invalid UTF-8 in text");
    return;
  }
  for (const auto& g : tui::graphemes(text)) {
    std::string_view raw = text.substr(g.offset, g.length);
    if (g.symbol != raw) fault("control character in text");
    if (g.width == 0) {
      fault("zero-width cluster written on its own");
      continue;
    }
    put_cluster(raw, g.width);
  }
}

void VirtualScreen::put_cluster(std::string_view symbol, uint8_t width) {
  if (width_ == 0 || height_ == 0) return;
  // A cluster that filled the last column left the cursor there; the move to the next row happens
  // now, when more text arrives. Filling the bottom right cell therefore does not scroll by
  // itself.
  if (pending_wrap_) {
    pending_wrap_ = false;
    cx_ = 0;
    if (cy_ + 1 >= height_) {
      fault("text wrapped past the last row (the screen scrolled)");
      // Scrolls by dropping the top row and adding a fresh one at the bottom; the cursor stays on
      // the last row.
      cells_.erase(cells_.begin(), cells_.begin() + width_);
      cells_.resize(std::size_t{width_} * height_);
    } else {
      ++cy_;
    }
  }
  // A wide cluster needs two columns: at width 80 it fits from column 78, but from column 79 it is
  // refused and the cursor stays put.
  if (width == 2 && cx_ + 1 >= width_) {
    fault("wide cluster written in the last column");
    return;
  }
  for (uint16_t c = cx_; c < cx_ + width; ++c) {
    // An empty symbol marks the second half of a wide cluster. Overwriting one half must blank the
    // other: with a cluster in columns 4 and 5, writing at 5 turns column 4 into a space, and the
    // next line covers writing at 4, which does the same to column 5.
    if (cell(c, cy_).symbol.empty() && c == cx_ && c > 0) cell(c - 1, cy_).symbol.assign(1, ' ');
    if (c + 1 < width_ && c + 1 >= cx_ + width && cell(c + 1, cy_).symbol.empty()) cell(c + 1, cy_).symbol.assign(1, ' ');
  }
  Cell& head = cell(cx_, cy_);
  head = pen_;
  head.symbol = std::string(symbol);
  if (width == 2) {
    Cell& tail = cell(cx_ + 1, cy_);
    tail = pen_;
    tail.symbol.clear();
  }
  cx_ = static_cast<uint16_t>(cx_ + width);
  if (cx_ >= width_) {
    // At width 80, a narrow cluster in column 79 would put the cursor at 80, so it is held at 79
    // and the wrap is remembered.
    cx_ = width_ - 1;
    pending_wrap_ = true;
  }
}

// Handles the sequence whose ESC is at `i` and returns the index where feed() goes on. A lone ESC
// is skipped by itself, so the byte after it is looked at afresh.
std::size_t VirtualScreen::escape(std::string_view bytes, std::size_t i) {
  if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
    fault("ESC not starting a CSI sequence");
    return i + 1;
  }
  // Parameter bytes run from 0x30 to 0x3f, which takes in digits, ';' and '?'; the first byte
  // outside that range is taken as the final one.
  std::size_t j = i + 2;
  while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x30 && static_cast<unsigned char>(bytes[j]) <= 0x3f) ++j;
  if (j >= bytes.size()) {
    fault("unterminated CSI sequence");
    return j;
  }
  const std::string_view params = bytes.substr(i + 2, j - i - 2);
  const char final_byte = bytes[j];
  bool ok = true;
  if (final_byte == 'H' && params.find('?') == std::string_view::npos) {
    auto n = numbers(params, ok);
    if (!ok || (n.size() != 0 && n.size() != 2)) {
      fault("malformed cursor position");
    } else {
      // Positions count from 1, and a missing or zero value means 1. Values past the edge are
      // clamped: on an 80x24 screen "3;200" gives row 2, column 79 counted from 0. A move also
      // cancels a pending wrap.
      unsigned row = n.empty() || n[0] == 0 ? 1 : n[0];
      unsigned col = n.empty() || n[1] == 0 ? 1 : n[1];
      cy_ = static_cast<uint16_t>(std::min<unsigned>(row, height_) - 1);
      cx_ = static_cast<uint16_t>(std::min<unsigned>(col, width_) - 1);
      pending_wrap_ = false;
    }
  } else if (final_byte == 'm') {
    sgr(params);
  } else if (final_byte == 'J' && params == "2") {
    // Cleared cells take the pen's background but neither its foreground nor its modifiers, and
    // the cursor does not move.
    for (auto& c : cells_) c = Cell{" ", tui::Color{}, pen_.bg, tui::Modifier::None};
  } else if ((final_byte == 'h' || final_byte == 'l') && params == "?25") {
    cursor_visible_ = final_byte == 'h';
  } else {
    fault("unknown sequence CSI " + std::string(params) + final_byte);
  }
  return j + 1;
}

void VirtualScreen::sgr(std::string_view params) {
  bool ok = true;
  auto n = numbers(params, ok);
  if (!ok) fault("malformed SGR " + std::string(params));
  // An SGR without parameters is a reset, the same as "0".
  if (n.empty()) n.push_back(0);
  using tui::Modifier;
  for (std::size_t k = 0; k < n.size(); ++k) {
    const unsigned p = n[k];
    // Tells whether any colour parameter was sent; the returns to default, 39 and 49, count too.
    if ((p >= 30 && p <= 49) || (p >= 90 && p <= 107)) saw_color_ = true;
    // Reads the arguments after 38 or 48 and advances `k` past them, so that in "38;5;31" the 31
    // is a palette index and not a request for a basic foreground. Malformed arguments end the
    // loop, because what follows could not be told apart from them.
    auto extended = [&](tui::Color& target) {
      if (k + 2 < n.size() && n[k + 1] == 5 && n[k + 2] <= 255) {
        target = tui::Color::indexed(static_cast<uint8_t>(n[k + 2]));
        k += 2;
      } else if (k + 4 < n.size() && n[k + 1] == 2 && n[k + 2] <= 255 && n[k + 3] <= 255 && n[k + 4] <= 255) {
        target = tui::Color::rgb_color(static_cast<uint8_t>(n[k + 2]), static_cast<uint8_t>(n[k + 3]),
                                       static_cast<uint8_t>(n[k + 4]));
        k += 4;
      } else {
        fault("malformed extended colour in SGR " + std::string(params));
        k = n.size();
      }
    };
    if (p == 0) {
      pen_ = Cell{};
    } else if (p == 1) {
      pen_.modifier |= Modifier::Bold;
    } else if (p == 2) {
      pen_.modifier |= Modifier::Dim;
    } else if (p == 3) {
      pen_.modifier |= Modifier::Italic;
    } else if (p == 4) {
      pen_.modifier |= Modifier::Underlined;
    } else if (p == 7) {
      pen_.modifier |= Modifier::Reversed;
    } else if (p == 22) {
      // Bold and dim share this one off code, so both are cleared.
      pen_.modifier &= ~(Modifier::Bold | Modifier::Dim);
    } else if (p == 23) {
      pen_.modifier &= ~Modifier::Italic;
    } else if (p == 24) {
      pen_.modifier &= ~Modifier::Underlined;
    } else if (p == 27) {
      pen_.modifier &= ~Modifier::Reversed;
    } else if (p >= 30 && p <= 37) {
      pen_.fg = tui::Color::basic(static_cast<uint8_t>(p - 30));
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the eight normal ones: 91 becomes basic 9.
      pen_.fg = tui::Color::basic(static_cast<uint8_t>(p - 90 + 8));
    } else if (p >= 40 && p <= 47) {
      pen_.bg = tui::Color::basic(static_cast<uint8_t>(p - 40));
    } else if (p >= 100 && p <= 107) {
      pen_.bg = tui::Color::basic(static_cast<uint8_t>(p - 100 + 8));
    } else if (p == 39) {
      pen_.fg = tui::Color{};
    } else if (p == 49) {
      pen_.bg = tui::Color{};
    } else if (p == 38) {
      extended(pen_.fg);
    } else if (p == 48) {
      extended(pen_.bg);
    } else {
      fault("unknown SGR parameter " + std::to_string(p));
    }
  }
}

std::string VirtualScreen::row_text(uint16_t y) const {
  std::string out;
  for (uint16_t x = 0; x < width_; ++x) out += at(x, y).symbol;
  return out;
}

std::string VirtualScreen::compare(const tui::Buffer& buf) const {
  const tui::Rect a = buf.area();
  // Sizes must match first, since the loop below dereferences buf.cell() for each screen position.
  if (a.x != 0 || a.y != 0 || a.width != width_ || a.height != height_) return "screen and buffer differ in size";
  std::ostringstream out;
  int shown = 0;
  for (uint16_t y = 0; y < height_ && shown < 5; ++y) {
    for (uint16_t x = 0; x < width_ && shown < 5; ++x) {
      const tui::Cell& b = *buf.cell(x, y);
      const Cell& s = at(x, y);
      bool same = b.symbol == s.symbol;
      // The second half of a wide cluster is compared by symbol alone, as its style is not drawn
      // separately. An empty result means no difference, and the report stops after five.
      if (same && !b.is_continuation()) same = b.fg == s.fg && b.bg == s.bg && b.modifier == s.modifier;
      if (same) continue;
      ++shown;
      out << "(" << x << "," << y << "): buffer '" << b.symbol << "' fg " << describe(b.fg) << " bg "
          << describe(b.bg) << " mod " << static_cast<int>(b.modifier) << "; screen '" << s.symbol << "' fg "
          << describe(s.fg) << " bg " << describe(s.bg) << " mod " << static_cast<int>(s.modifier) << "\n";
    }
  }
  return out.str();
}

// `y` is in the buffer's own coordinates, which start at its area's origin and not necessarily at
// 0.
std::string buffer_row(const tui::Buffer& buf, uint16_t y) {
  std::string out;
  const tui::Rect a = buf.area();
  for (uint16_t x = a.x; x < a.right(); ++x) {
    if (const tui::Cell* c = buf.cell(x, y)) out += c->symbol;
  }
  return out;
}

std::vector<std::string> buffer_rows(const tui::Buffer& buf) {
  std::vector<std::string> rows;
  const tui::Rect a = buf.area();
  for (uint16_t y = a.y; y < a.bottom(); ++y) rows.push_back(buffer_row(buf, y));
  return rows;
}

}  // namespace ovix::test
