/*
 * Turns a scroll position into the screen lines of one frame. render_diff_rows maps view positions
 * to rows through the cut helpers, picks a base style for each, and hands the row to the unwrapped
 * or the wrapped layout; a paragraph then paints the collected lines. Both layouts put the gutter
 * first and take the text from walk_text, asking a RowPaint for the style of each grapheme.
 * Scrolling counts lines with wrapped_line_count, so the wrapped layout has to break lines exactly
 * where that measure does.
 */
#include "diff/render/render_rows.hpp"

#include <algorithm>
#include <utility>

#include "diff/render/measure.hpp"
#include "diff/render/text_walk.hpp"
#include "theme/role_style.hpp"
#include "theme/syntax.hpp"
#include "tui/paragraph.hpp"

namespace ovix::diff::render {

namespace {

using theme::StyleRole;

// There is no default label, so a compiler that checks enum switches can point out a new RowKind;
// until it gets a case it is drawn as context.
StyleRole base_role(RowKind kind) {
  switch (kind) {
    case RowKind::FileHeader: return StyleRole::DiffFileHeader;
    case RowKind::HunkHeader: return StyleRole::DiffHunkHeader;
    case RowKind::Added: return StyleRole::DiffAdded;
    case RowKind::Removed: return StyleRole::DiffRemoved;
    case RowKind::Notice: return StyleRole::Warning;
    case RowKind::Message:
    case RowKind::Context:
    case RowKind::NoNewlineMarker: break;
  }
  return StyleRole::DiffContext;
}

bool is_line_row(RowKind kind) { return kind == RowKind::Context || kind == RowKind::Added || kind == RowKind::Removed; }

// Has to equal gutter_width for the same digits, or the widest-row measure and the drawing
// disagree. For 3 digits: 3 + 1 + 3 for the numbers and 3 for the bar with its spaces, 10 in all.
std::uint16_t gutter_columns(std::uint16_t digits) { return static_cast<std::uint16_t>(2 * digits + 4); }

// The styles a row's graphemes take, worked out once per row: the base, each span's capture
// colour patched on it, and the intra-line role.
struct RowPaint {
  // Held by reference, so the row must outlive the paint.
  const DiffRow& row;
  tui::Style base;
  std::vector<tui::Style> spans;  // by span index; empty when syntax colours are not shown
  tui::Style range;

  RowPaint(const DiffRow& r, const tui::Style& b, const theme::Theme& theme) : row(r), base(b) {
    // With the terminal theme, added and removed lines keep their own foreground.
    const bool plain_changes =
        theme.id == theme::ThemeId::Terminal && (row.kind == RowKind::Added || row.kind == RowKind::Removed);
    if (!plain_changes) {
      spans.reserve(row.spans.size());
      for (const auto& span : row.spans) spans.push_back(theme::syntax_capture_style(theme, span.name));
    }
    const StyleRole role = row.kind == RowKind::Added     ? StyleRole::IntralineAdded
                           : row.kind == RowKind::Removed ? StyleRole::IntralineRemoved
                                                          : StyleRole::DiffContext;
    // Left at its default when the row has no ranges, since at() reads it only inside a range.
    if (!row.ranges.empty()) range = theme::role_style(theme, role);
  }

  // The style of the grapheme starting at byte `offset`: the base, then the first span's
  // capture colour, then the first intra-line range's role.
  tui::Style at(std::uint64_t offset) const {
    tui::Style style = base;
    // Loops over the styles, not the row's spans: when syntax colours are withheld the list is
    // empty and the base stays as it is.
    for (std::size_t i = 0; i < spans.size(); ++i) {
      if (row.spans[i].start <= offset && offset < row.spans[i].end) {
        style = style.patch(spans[i]);
        break;
      }
    }
    for (const auto& r : row.ranges) {
      if (r.start <= offset && offset < r.end) {
        style = style.patch(range);
        break;
      }
    }
    return style;
  }
};

void push_spaces(tui::Line& line, std::size_t count, const tui::Style& style) {
  if (count > 0) push_styled_piece(line, std::string(count, ' '), style);
}

// The piece a grapheme is drawn as: the tab's run of spaces, else its symbol.
void push_cell(tui::Line& line, const TextCell& cell, const tui::Style& style) {
  if (cell.tab) {
    push_spaces(line, cell.width, style);
  } else {
    push_styled_piece(line, cell.grapheme.symbol, style);
  }
}

}  // namespace

tui::Style row_style(RowKind kind, bool marked, bool cursor, const theme::Theme& theme) {
  tui::Style style = theme::role_style(theme, base_role(kind));
  if (marked) style = style.patch(theme::role_style(theme, StyleRole::Marked));
  if (cursor) style = style.patch(theme::role_style(theme, StyleRole::DiffCursor));
  return style;
}

std::uint16_t gutter_digits(std::uint32_t largest_line_number) {
  // Undoes gutter_width rather than counting digits again: 1234 gives width 12, and (12 - 4) / 2 =
  // 4.
  return static_cast<std::uint16_t>((gutter_width(largest_line_number) - 4) / 2);
}

std::string gutter_text(const DiffRow& row, std::uint16_t digits) {
  if (!is_line_row(row.kind)) return std::string(gutter_columns(digits), ' ');
  const auto number = [digits](const std::optional<std::uint32_t>& n) {
    std::string text = n ? std::to_string(*n) : std::string();
    if (text.size() < digits) text.insert(0, digits - text.size(), ' ');
    return text;
  };
  return number(row.old_number) + " " + number(row.new_number) + " \u2502 ";
}

void push_styled_piece(tui::Line& line, std::string_view text, const tui::Style& style) {
  // Runs of graphemes in one style become a single segment. Text whose style equals the gutter's
  // joins the gutter segment, so callers must not count on a fixed number of segments.
  if (!line.spans.empty() && line.spans.back().style == style) {
    line.spans.back().text += text;
  } else {
    line.spans.push_back({std::string(text), style});
  }
}

namespace {

// One screen line of the row: the gutter, then the text from `horizontal_offset` columns on, cut
// and padded to `width` columns in `base`.
tui::Line layout_row(const DiffRow& row, const tui::Style& base, std::uint16_t digits, std::uint16_t width,
                     std::uint16_t horizontal_offset, const theme::Theme& theme) {
  tui::Line line;
  line.style = base;
  line.spans.push_back({gutter_text(row, digits), base.patch(theme::role_style(theme, StyleRole::Gutter))});
  const std::uint16_t gutter = gutter_columns(digits);
  // No room for text; going on would make the subtraction below negative.
  if (gutter >= width) return line;
  const std::uint32_t text_width = width - gutter;
  const RowPaint paint(row, base, theme);
  std::uint32_t emitted = 0;
  bool full = false;
  walk_text(row.text, [&](const TextCell& cell) {
    if (full || cell.column + cell.width <= horizontal_offset) return;
    // The walk cannot be stopped early, so the flag turns the remaining calls into no-ops. Without
    // it a narrow grapheme after a wide one that did not fit would slip into the last column, out
    // of order.
    if (emitted + cell.width > text_width) {
      full = true;
      return;
    }
    // A grapheme straddling the left edge is dropped without leaving a gap.
    if (cell.column < horizontal_offset) return;
    push_cell(line, cell, paint.at(cell.grapheme.offset));
    emitted += cell.width;
  });
  // Fills up to the right edge in the row's own style, including the column left free by a wide
  // grapheme that did not fit.
  push_spaces(line, text_width - emitted, base);
  return line;
}

// The row wrapped at `width` columns: the gutter on the first line, blank gutters after.
std::vector<tui::Line> layout_wrapped_row(const DiffRow& row, const tui::Style& base, std::uint16_t digits,
                                          std::uint16_t width, const theme::Theme& theme) {
  const std::uint16_t gutter = gutter_columns(digits);
  std::vector<tui::Line> lines(1);
  lines[0].style = base;
  lines[0].spans.push_back({gutter_text(row, digits), base.patch(theme::role_style(theme, StyleRole::Gutter))});
  if (gutter >= width) return lines;
  const std::uint16_t content = width - gutter;
  const RowPaint paint(row, base, theme);
  std::uint32_t used = 0;
  // Makes room for a piece before it is pushed. With content 4 and used 3, a piece of 2 pads one
  // space, opens a new line and leaves used at 2. On an empty line a piece is taken as it comes,
  // so no blank line arises.
  const auto place = [&](std::uint16_t columns) {
    if (used > 0 && used + columns > content) {
      push_spaces(lines.back(), content - used, base);
      tui::Line& next = lines.emplace_back();
      next.style = base;
      next.spans.push_back({std::string(gutter, ' '), base});
      used = 0;
    }
    used += columns;
  };
  walk_text(row.text, [&](const TextCell& cell) {
    const tui::Style style = paint.at(cell.grapheme.offset);
    if (cell.tab) {
      // Placed space by space, so a tab can break across lines: at content 6 with 4 columns used,
      // a tab of 4 puts two spaces on this line and two on the next. wrapped_line_count likewise
      // counts a tab as single columns.
      for (std::uint16_t i = 0; i < cell.width; ++i) {
        place(1);
        push_styled_piece(lines.back(), " ", style);
      }
    } else if (cell.width > content) {
      // A grapheme wider than the whole text area fills one line by itself, as in
      // wrapped_line_count, and a replacement is drawn in its place.
      place(content);
      push_styled_piece(lines.back(), tui::kReplacement, style);
    } else {
      place(cell.width);
      push_styled_piece(lines.back(), cell.grapheme.symbol, style);
    }
  });
  push_spaces(lines.back(), content - std::min<std::uint32_t>(used, content), base);
  return lines;
}

}  // namespace

void render_diff_rows(tui::Buffer& buf, tui::Rect area, const DiffPresentation& presentation,
                      const theme::Theme& theme, const DiffViewport& viewport) {
  if (area.is_empty() || !presentation.rows || presentation.rows->empty()) return;
  const auto& rows = *presentation.rows;
  const std::uint16_t digits = gutter_digits(presentation.largest_line_number);
  const std::optional<RowCut>& cut = viewport.cut;
  // Kept for the whole call because row_of returns references to it.
  const DiffRow notice = cut ? cut_notice(*cut) : DiffRow{};
  const std::size_t positions = view_size(rows.size(), cut);
  const auto row_of = [&](std::size_t position) -> const DiffRow& {
    const auto index = row_at(rows.size(), cut, position);
    return index ? rows[*index] : notice;
  };
  const auto style_of = [&](std::size_t position) {
    const auto index = row_at(rows.size(), cut, position);
    const DiffRow& row = row_of(position);
    // The check for a hunk comes first because two empty optionals compare equal: without it, rows
    // outside any hunk would be highlighted whenever there is no current hunk.
    const bool cursor = row.hunk && (row.hunk == viewport.current_hunk || viewport.selected_hunks.contains(*row.hunk));
    // Marks are row indexes, not view positions, hence the mapped index; the cut notice has none
    // and is never marked.
    return row_style(row.kind, index && viewport.marked_rows.contains(*index), cursor, theme);
  };
  std::vector<tui::Line> lines;
  lines.reserve(area.height);
  if (!viewport.wrap) {
    // A scroll beyond the end still shows the last position. There is at least one, as empty rows
    // returned above.
    const std::size_t first = static_cast<std::size_t>(std::min<std::uint64_t>(viewport.scroll, positions - 1));
    for (std::size_t i = first; i < positions && lines.size() < area.height; ++i) {
      lines.push_back(layout_row(row_of(i), style_of(i), digits, area.width, viewport.horizontal_offset, theme));
    }
  } else {
    // Rows wholly above the window are only measured, by the walk the layout itself takes.
    const std::uint16_t gutter = gutter_columns(digits);
    // With 0 here the measure gives one line per row, matching the single gutter line the layout
    // returns when there is no room for text.
    const std::uint16_t content = area.width > gutter ? static_cast<std::uint16_t>(area.width - gutter) : 0;
    std::uint64_t skip = viewport.scroll;
    for (std::size_t i = 0; i < positions && lines.size() < area.height; ++i) {
      if (skip > 0) {
        const std::uint64_t height = wrapped_line_count(row_of(i), content);
        // With heights 3, 2 and 4 and a scroll of 4, the first row uses up 3, and the second,
        // taller than the remaining 1, is drawn from its second line.
        if (height <= skip) {
          skip -= height;
          continue;
        }
      }
      auto row_lines = layout_wrapped_row(row_of(i), style_of(i), digits, area.width, theme);
      for (std::size_t k = static_cast<std::size_t>(skip); k < row_lines.size() && lines.size() < area.height; ++k) {
        lines.push_back(std::move(row_lines[k]));
      }
      // Only the topmost drawn row can start partway; those below start at their first line and
      // need no measuring.
      skip = 0;
    }
  }
  tui::Paragraph paragraph;
  paragraph.lines = std::move(lines);
  paragraph.style = theme::role_style(theme, StyleRole::Panel);
  paragraph.render(area, buf);
}

}  // namespace ovix::diff::render
