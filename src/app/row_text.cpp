#include "app/row_text.hpp"

#include "tui/saturating.hpp"
#include "tui/text.hpp"

namespace ovix::app {

bool is_plain_ascii(std::string_view text) {
  for (char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

std::uint16_t text_width(std::string_view text) {
  // Most names are plain ASCII; segmenting them into clusters would cost far more than counting.
  if (is_plain_ascii(text)) return tui::clamp_u16(text.size());
  return tui::clamp_u16(tui::display_width(text));
}

std::uint16_t row_width(const RowText& row) {
  std::uint16_t total = 0;
  for (const auto& piece : row) total = tui::sat_add(total, text_width(piece.text));
  return total;
}

std::string joined(const RowText& row) {
  std::string out;
  for (const auto& piece : row) out += piece.text;
  return out;
}

}  // namespace ovix::app
