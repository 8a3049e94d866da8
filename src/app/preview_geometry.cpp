#include "app/preview_geometry.hpp"

#include "diff/render/measure.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

PreviewGeometry preview_geometry(const diff::DiffPresentation& presentation, std::uint16_t width,
                                 std::uint16_t text_rows, bool wrap, const diff::render::MeasureMemo* measures) {
  PreviewGeometry g;
  if (measures != nullptr && !measures->measures(presentation)) measures = nullptr;
  const std::size_t row_count = presentation.rows ? presentation.rows->size() : 0;
  if (wrap) {
    const std::uint16_t gutter = diff::render::gutter_width(presentation.largest_line_number);
    // The bar takes a column only when the wrapped text overflows, and the text wraps narrower
    // with it: the first assumption that its own result confirms holds.
    for (const bool bar : {false, true}) {
      const std::uint16_t text_width = tui::sat_sub(tui::sat_sub(width, bar ? 1 : 0), gutter);
      auto wrapped =
          measures != nullptr ? measures->wrapped(text_width) : diff::render::wrapped_heights(presentation, text_width);
      g.total_lines = wrapped.total;
      g.heights = std::move(wrapped.heights);
      g.vertical_bar = bar;
      if (bar || g.total_lines <= text_rows) break;
    }
  } else {
    g.total_lines = row_count;
    g.content_width = measures != nullptr ? measures->content_width() : diff::render::content_width(presentation);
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
