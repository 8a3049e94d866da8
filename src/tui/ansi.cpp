/*
 * Appends cursor and SGR sequences to a caller's string. append_pen_change compares two pens,
 * decides whether to start over from the default look, then writes modifiers, foreground and
 * background as parameters of a single sequence. Each parameter is written with a trailing ';',
 * and the last of these is turned into the closing 'm'.
 */
#include "tui/ansi.hpp"

#include <array>
#include <charconv>

namespace ovix::tui::ansi {

namespace {

struct ModifierCode {
  Modifier modifier;
  const char* code;
};
constexpr std::array<ModifierCode, 5> kModifierCodes{{
    {Modifier::Bold, "1"},
    {Modifier::Dim, "2"},
    {Modifier::Italic, "3"},
    {Modifier::Underlined, "4"},
    {Modifier::Reversed, "7"},
}};
static_assert(kModifierCodes.size() == 5, "one SGR code per modifier");

void append_number(std::string& out, unsigned v) {
  char digits[8];
  // The largest value append_move passes is 65536, five digits, well within the buffer.
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  (void)ec;
  out.append(digits, end);
}

// Parameters of a colour: 30-37/90-97 (40-47/100-107) for the basic ones, 38;5;n and 38;2;r;g;b
// (48;...) otherwise. The default colour is never written as a parameter (see append_pen_change).
void append_color(std::string& out, const Color& c, bool foreground) {
  switch (c.kind) {
    case Color::Kind::Default:
      return;
    case Color::Kind::Basic: {
      unsigned n = c.index & 15u;
      unsigned base = n < 8 ? (foreground ? 30u : 40u) : (foreground ? 90u : 100u);
      // Foreground index 9 gives 90 + 1 = 91; background index 1 gives 40 + 1 = 41.
      append_number(out, base + (n & 7u));
      break;
    }
    case Color::Kind::Indexed:
      out += foreground ? "38;5;" : "48;5;";
      append_number(out, c.index);
      break;
    case Color::Kind::Rgb:
      out += foreground ? "38;2;" : "48;2;";
      append_number(out, c.rgb.r);
      out += ';';
      append_number(out, c.rgb.g);
      out += ';';
      append_number(out, c.rgb.b);
      break;
  }
  out += ';';
}

}  // namespace

void append_move(std::string& out, uint16_t x, uint16_t y) {
  out += "\x1b[";
  // CUP takes the row first and counts from 1, so cell (4, 0) becomes 1;5H.
  append_number(out, unsigned{y} + 1);
  out += ';';
  append_number(out, unsigned{x} + 1);
  out += 'H';
}

void append_pen_change(std::string& out, const Pen& from, const Pen& to) {
  if (from == to) return;
  const bool dropped_modifier = (from.modifier & ~to.modifier) != Modifier::None;
  const bool fg_to_default = to.fg.kind == Color::Kind::Default && from.fg.kind != Color::Kind::Default;
  const bool bg_to_default = to.bg.kind == Color::Kind::Default && from.bg.kind != Color::Kind::Default;
  const bool restart = dropped_modifier || fg_to_default || bg_to_default;
  // After the leading 0 the terminal is back at the default pen, so the comparisons below run
  // against Pen{} and everything `to` keeps is written again: bold red to plain red gives 0;31.
  const Pen base = restart ? Pen{} : from;

  const std::size_t start = out.size();
  out += "\x1b[";
  if (restart) out += "0;";
  for (const auto& m : kModifierCodes) {
    if (has(to.modifier, m.modifier) && !has(base.modifier, m.modifier)) {
      out += m.code;
      out += ';';
    }
  }
  if (!(to.fg == base.fg)) append_color(out, to.fg, true);
  if (!(to.bg == base.bg)) append_color(out, to.bg, false);
  // Two is the length of ESC and '['. With no parameter after them, the assignment below would
  // overwrite the '[' and leave a broken sequence.
  if (out.size() == start + 2) {  // nothing to say after all
    out.resize(start);
    return;
  }
  out.back() = 'm';
}

}  // namespace ovix::tui::ansi
