#pragma once

// Draws the visible window of a presentation's rows: a line-number gutter, then the row text in
// terminal columns, grapheme by grapheme, styled by row kind, syntax spans and intra-line ranges,
// scrolled horizontally or wrapped. Lays out only what the frame shows and caches nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "diff/presentation.hpp"
#include "diff/render/reachable_rows.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/span.hpp"
#include "tui/style.hpp"

namespace ovix::diff::render {

// What the Preview passes for one frame.
struct DiffViewport {
  std::optional<std::uint64_t> current_hunk;  // the hunk under the hunk cursor
  std::set<std::size_t> marked_rows;          // row indexes, e.g. the search matches
  std::set<std::uint64_t> selected_hunks;
  // Unwrapped: the first row drawn; wrapped: screen lines skipped from the top of the whole text.
  std::uint64_t scroll = 0;
  std::uint16_t horizontal_offset = 0;  // columns hidden on the left, unwrapped only
  bool wrap = false;
  // Where the view ends early (see reachable_rows.hpp); `scroll` then counts in view positions.
  std::optional<RowCut> cut;
};

void render_diff_rows(tui::Buffer& buf, tui::Rect area, const DiffPresentation& presentation,
                      const theme::Theme& theme, const DiffViewport& viewport);

// The base style of a row of `kind`, with the marked and then the cursor roles patched on.
tui::Style row_style(RowKind kind, bool marked, bool cursor, const theme::Theme& theme);

// Decimal digits of the largest line number, at least 1.
std::uint16_t gutter_digits(std::uint32_t largest_line_number);

// The two right-aligned numbers and " │ " on line rows, else 2 × digits + 4 spaces.
std::string gutter_text(const DiffRow& row, std::uint16_t digits);

// Appends `text` to the line's last segment when it has exactly `style`, else as a new segment.
void push_styled_piece(tui::Line& line, std::string_view text, const tui::Style& style);

}  // namespace ovix::diff::render
