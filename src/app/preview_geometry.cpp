#include "app/preview_geometry.hpp"

#include "diff/render/measure.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

PreviewGeometry preview_geometry(const diff::DiffPresentation& presentation, std::uint16_t width,
                                 std::uint16_t text_rows, bool wrap) {
  PreviewGeometry g;
  static const std::vector<diff::DiffRow> kNoRows;
  const auto& rows = presentation.rows ? *presentation.rows : kNoRows;
  if (wrap) {
    const std::uint16_t gutter = diff::render::gutter_width(presentation.largest_line_number);
    // The bar takes a column only when the wrapped text overflows, and the text wraps narrower
    // with it: the first assumption that its own result confirms holds.
    std::vector<std::uint64_t> heights(rows.size());
    for (const bool bar : {false, true}) {
      const std::uint16_t text_width = tui::sat_sub(tui::sat_sub(width, bar ? 1 : 0), gutter);
      g.total_lines = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        heights[i] = diff::render::wrapped_line_count(rows[i], text_width);
        g.total_lines += heights[i];
      }
      g.vertical_bar = bar;
      if (bar || g.total_lines <= text_rows) break;
    }
    g.heights = std::move(heights);
  } else {
    g.total_lines = rows.size();
    g.content_width = diff::render::content_width(presentation);
    // The horizontal bar takes a row when the widest row does not fit, and the vertical bar a
    // column when the rows left do not fit; both settle starting from neither.
    for (;;) {
      const bool vertical = g.total_lines > tui::sat_sub(text_rows, g.horizontal_bar ? 1 : 0);
      const bool horizontal = g.content_width > tui::sat_sub(width, vertical ? 1 : 0);
      if (vertical == g.vertical_bar && horizontal == g.horizontal_bar) break;
      g.vertical_bar = vertical;
      g.horizontal_bar = horizontal;
    }
  }
  g.list_width = tui::sat_sub(width, g.vertical_bar ? 1 : 0);
  g.list_height = tui::sat_sub(text_rows, g.horizontal_bar ? 1 : 0);
  return g;
}

}  // namespace ovix::app
