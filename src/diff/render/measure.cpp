#include "diff/render/measure.hpp"

#include <algorithm>
#include <vector>

#include "diff/render/text_walk.hpp"
#include "tui/saturating.hpp"

namespace ovix::diff::render {

std::uint16_t gutter_width(std::uint32_t largest_line_number) {
  std::uint16_t digits = 1;
  for (std::uint32_t n = largest_line_number; n >= 10; n /= 10) ++digits;
  return static_cast<std::uint16_t>(2 * digits + 4);
}

std::uint16_t content_width(const DiffPresentation& presentation) {
  if (!presentation.rows || presentation.rows->empty()) return 0;
  const std::uint16_t gutter = gutter_width(presentation.largest_line_number);
  std::uint16_t widest = 0;
  for (const auto& row : *presentation.rows) {
    widest = std::max(widest, tui::clamp_u16(std::uint64_t{gutter} + drawn_width(row.text)));
  }
  return widest;
}

std::uint64_t wrapped_line_count(const DiffRow& row, std::uint16_t width) {
  if (width == 0) return 1;
  // The column entries as the wrapped layout places them: a tab expands to the next multiple of
  // four columns (counted across wrapped lines), a grapheme wider than a line takes one line.
  std::vector<std::uint16_t> entries;
  walk_text(row.text, [&](const TextCell& cell) {
    if (cell.tab) {
      entries.insert(entries.end(), cell.width, 1);
    } else {
      entries.push_back(std::min(width, cell.width));
    }
  });
  std::uint64_t lines = 1;
  std::uint16_t used = 0;
  for (const std::uint16_t e : entries) {
    if (used > 0 && std::uint32_t{used} + e > width) {
      ++lines;
      used = 0;
    }
    used = tui::sat_add(used, e);
  }
  return lines;
}

}  // namespace ovix::diff::render
