/*
 * Draws key hint chips, singly or as a centred pair. Both paths measure with natural and draw with
 * render_hint, so the three extra cells counted in one must match the blanks written by the other.
 */
#include "ui/hint.hpp"

#include <string>

#include "theme/role_style.hpp"
#include "tui/layout.hpp"
#include "tui/paragraph.hpp"
#include "tui/text.hpp"

namespace ovix::ui {

using theme::StyleRole;

namespace {

// The 3 covers the blanks on both sides of the key and one after the label. Each width is clamped
// to 16 bits, so the sum cannot overflow.
std::uint32_t natural(std::string_view key, std::string_view label) {
  return std::uint32_t{tui::clamp_u16(tui::display_width(key))} + tui::clamp_u16(tui::display_width(label)) + 3;
}

}  // namespace

void render_hint(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area, std::string_view key,
                 std::string_view label) {
  const auto role = [&](StyleRole r) { return theme::role_style(theme, r); };
  const std::uint32_t used = natural(key, label);
  // The extra 1 gives back the trailing blank already in used. "q" and "Quit" use 8; in 20 cells
  // that makes 13 blanks, and 3 + 4 + 13 fills the area.
  const std::uint32_t room = std::uint32_t{area.width} + 1;
  const std::size_t blanks = room > used ? room - used : 1;
  std::string label_text(label);
  label_text.append(blanks, ' ');
  tui::Paragraph p;
  p.lines.push_back(
      tui::Line{{{" " + std::string(key) + " ", role(StyleRole::HintKeyFill).patch(role(StyleRole::HintKey))},
                 {std::move(label_text), role(StyleRole::HintFill).patch(role(StyleRole::HintLabel))}},
                {}});
  p.render(area, buf);
}

std::pair<tui::Rect, tui::Rect> render_button_pair(tui::Buffer& buf, const theme::Theme& theme, tui::Rect area,
                                                   HintText left, HintText right) {
  const std::uint16_t w = std::min<std::uint16_t>(area.width, tui::kMaxCell - area.x);
  const std::uint16_t gap = w > 2 ? 1 : 0;
  const std::uint32_t room = w - gap;
  const auto fitted = [&](HintText t) {
    const std::uint32_t n = natural(t.key, t.label);
    // A chip wider than any row counts as one full row when the room is shared.
    return n > tui::kMaxCell ? std::uint32_t{w} : n;
  };
  std::uint32_t b = fitted(left);
  std::uint32_t c = fitted(right);
  if (room < b + c) {
    // With room 19 and widths 10 and 20, the left gets 19 * 10 / 30 = 6 and the right the
    // remaining 13, so rounding loses no cell.
    b = room * b / (b + c);
    c = room - b;
  }
  const std::uint32_t total = b + gap + c;
  const tui::Rect row{static_cast<std::uint16_t>(area.x + (w - total) / 2), area.y, static_cast<std::uint16_t>(total),
                      static_cast<std::uint16_t>(area.height == 0 ? 0 : 1)};
  const auto [first, between, second] =
      tui::split(row, tui::Direction::Horizontal,
                 {tui::Constraint::length(static_cast<std::uint16_t>(b)), tui::Constraint::length(gap),
                  tui::Constraint::length(static_cast<std::uint16_t>(c))});
  (void)between;
  render_hint(buf, theme, first, left.key, left.label);
  render_hint(buf, theme, second, right.key, right.label);
  return {first, second};
}

}  // namespace ovix::ui
