/*
 * Wraps lines into rows held as byte ranges and draws those that fit in a bordered box.
 * layout_text_field wraps each line in turn and converts the cursor from a scalar-value column to
 * a row and display column. render_text_field repeats that layout on each call and derives the
 * scroll from the cursor's row, so no scroll position is stored.
 */
#include "ui/text_field.hpp"

#include <algorithm>
#include <unictype.h>

#include "platform/utf8.hpp"
#include "theme/role_style.hpp"
#include "tui/block.hpp"
#include "tui/paragraph.hpp"
#include "tui/text.hpp"

namespace ovix::ui {

namespace {

using theme::StyleRole;

// Text that does not decode counts as not white space, and so does an empty cluster. The loop
// relies on decode_utf8 advancing pos.
bool whitespace_cluster(std::string_view cluster) {
  std::size_t pos = 0;
  while (pos < cluster.size()) {
    const auto c = platform::decode_utf8(cluster, pos);
    if (!c || !uc_is_property_white_space(static_cast<ucs4_t>(*c))) return false;
  }
  return !cluster.empty();
}

// Appends at least one row, and the ranges cover the line without gaps: white space stays at the
// end of the row it breaks. At width 4, "ab cd" becomes "ab " and "cd".
void wrap_line(const std::string& text, std::size_t line, std::size_t width, std::vector<FieldRow>& rows) {
  const auto clusters = tui::graphemes(text);
  if (clusters.empty()) {
    rows.push_back({line, 0, 0});
    return;
  }
  std::size_t i = 0;
  while (i < clusters.size()) {
    const std::size_t start = i;
    std::size_t used = 0;
    std::optional<std::size_t> breakpoint;  // index of the first cluster after the last break
    std::size_t end = clusters.size();
    for (; i < clusters.size(); ++i) {
      const std::size_t next = used + clusters[i].width;
      const bool last = i + 1 == clusters.size();
      // A cluster that exactly fills the row also counts while more text follows; in "ab cd" the c
      // would fill column 4, but d would be torn off.
      const bool overflow = next > width || (next == width && !last);
      if (overflow && breakpoint && *breakpoint > start) {
        end = *breakpoint;
        break;
      }
      // The test against start lets a cluster wider than the row take a row alone; without it the
      // outer loop would never advance.
      if (next > width && i > start) {
        end = i;
        break;
      }
      used = next;
      if (whitespace_cluster(text.substr(clusters[i].offset, clusters[i].length))) breakpoint = i + 1;
      if (used >= width) {
        end = i + 1;
        break;
      }
    }
    i = std::min(end, clusters.size());
    const std::size_t begin_byte = clusters[start].offset;
    const std::size_t end_byte = i < clusters.size() ? clusters[i].offset : text.size();
    rows.push_back({line, begin_byte, end_byte});
  }
}

// A column past the end stops at text.size().
std::size_t byte_offset(const std::string& text, std::size_t column) {
  std::size_t pos = 0;
  for (std::size_t c = 0; c < column && pos < text.size(); ++c) platform::decode_utf8(text, pos);
  return pos;
}

}  // namespace

FieldLayout layout_text_field(const std::vector<std::string>& lines, std::size_t cursor_line,
                              std::size_t cursor_column, std::size_t width) {
  FieldLayout out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::size_t first = out.rows.size();
    wrap_line(lines[l], l, width, out.rows);
    if (l != cursor_line) continue;
    const std::string& text = lines[l];
    const std::size_t offset = byte_offset(text, cursor_column);
    // An offset at the end of the text lies in no half-open range, so it falls to the line's last
    // row.
    std::size_t row = out.rows.size() - 1;
    for (std::size_t r = first; r < out.rows.size(); ++r) {
      if (offset >= out.rows[r].begin && offset < out.rows[r].end) {
        row = r;
        break;
      }
    }
    const FieldRow& at = out.rows[row];
    std::size_t column = tui::display_width(std::string_view(text).substr(at.begin, offset - at.begin));
    // At width 4 with the cursor after "abcd", column is 4 and has no cell, so an empty row is
    // added to hold it. The insertion can invalidate the reference at, which must not be read
    // afterwards.
    if (column >= width) {
      out.rows.insert(out.rows.begin() + static_cast<std::ptrdiff_t>(row) + 1, FieldRow{l, offset, offset});
      row += 1;
      column = 0;
    }
    out.cursor_row = row;
    out.cursor_column = column;
  }
  return out;
}

void render_text_field(tui::Frame& frame, const TextFieldView& view, const theme::Theme& theme) {
  tui::Buffer& buf = frame.buffer();
  const auto border_role = view.active ? StyleRole::FocusBorder : StyleRole::Border;
  tui::Block block;
  block.border_set = tui::BorderSet::Rounded;
  block.border_style = theme::role_style(theme, border_role);
  block.title = tui::Line{{{" " + view.title + (view.active ? " · active " : " "), theme::role_style(theme, border_role)}}, {}};
  block.render(view.area, buf);
  const tui::Rect inner = tui::Block::inner(view.area);
  // Also keeps the width and height minus one below from wrapping.
  if (inner.width == 0 || inner.height == 0) return;

  const FieldLayout layout = layout_text_field(view.lines, view.cursor_line, view.cursor_column, inner.width);
  // Cursor row 7 in a height of 5 gives 3, showing rows 3 to 7. An inactive field starts at its
  // first row.
  const std::size_t scroll =
      view.active && layout.cursor_row + 1 > inner.height ? layout.cursor_row + 1 - inner.height : 0;
  tui::Paragraph p;
  for (std::size_t r = scroll; r < layout.rows.size() && r < scroll + inner.height; ++r) {
    const FieldRow& row = layout.rows[r];
    p.lines.push_back(tui::Line::raw(view.lines[row.line].substr(row.begin, row.end - row.begin)));
  }
  p.style = theme::role_style(theme, StyleRole::Text);
  p.render(inner, buf);
  if (!view.active) return;
  const std::size_t x = inner.x + std::min<std::size_t>(layout.cursor_column, inner.width - 1u);
  const std::size_t y = inner.y + std::min<std::size_t>(layout.cursor_row - scroll, inner.height - 1u);
  frame.set_cursor(tui::clamp_u16(x), tui::clamp_u16(y));
}

}  // namespace ovix::ui
