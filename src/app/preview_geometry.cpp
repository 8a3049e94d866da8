#include "app/preview_geometry.hpp"

#include <numeric>
#include <span>

#include "diff/render/measure.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

std::span<const diff::DiffRow> rows_of(const diff::DiffPresentation& presentation) {
  if (!presentation.rows) return {};
  return *presentation.rows;
}

// The wrapped heights by view position once the view is cut short.
diff::render::WrappedHeights cut_heights(std::span<const diff::DiffRow> rows, const std::vector<std::uint64_t>& heights,
                                         const diff::render::RowCut& cut, std::uint16_t text_width) {
  auto by_position = std::make_shared<std::vector<std::uint64_t>>();
  by_position->reserve(diff::render::view_size(rows.size(), cut));
  for (std::size_t p = 0; p < diff::render::view_size(rows.size(), cut); ++p) {
    const auto row = diff::render::row_at(rows.size(), cut, p);
    by_position->push_back(row ? heights[*row] : diff::render::wrapped_line_count(diff::render::cut_notice(cut), text_width));
  }
  const std::uint64_t total = std::accumulate(by_position->begin(), by_position->end(), std::uint64_t{0});
  return {std::move(by_position), total};
}

}  // namespace

PreviewGeometry preview_geometry(const diff::DiffPresentation& presentation, std::uint16_t width,
                                 std::uint16_t text_rows, bool wrap, const diff::render::MeasureMemo* measures) {
  PreviewGeometry g;
  if (measures != nullptr && !measures->measures(presentation)) measures = nullptr;
  const auto rows = rows_of(presentation);
  const std::size_t row_count = rows.size();
  if (wrap) {
    const std::uint16_t gutter = diff::render::gutter_width(presentation.largest_line_number);
    // The bar takes a column only when the wrapped text overflows, and the text wraps narrower
    // with it: the first assumption that its own result confirms holds.
    for (const bool bar : {false, true}) {
      const std::uint16_t text_width = tui::sat_sub(tui::sat_sub(width, bar ? 1 : 0), gutter);
      auto wrapped =
          measures != nullptr ? measures->wrapped(text_width) : diff::render::wrapped_heights(presentation, text_width);
      g.cut.reset();
      if (wrapped.total > diff::render::kReachableLines) {
        // The notice is measured with the most rows it could name, so its real text fits too.
        const diff::render::RowCut widest{0, row_count, 0};
        g.cut = diff::render::cut_rows(rows, *wrapped.heights,
                                       diff::render::wrapped_line_count(diff::render::cut_notice(widest), text_width));
        if (g.cut) wrapped = cut_heights(rows, *wrapped.heights, *g.cut, text_width);
      }
      g.total_lines = wrapped.total;
      g.heights = std::move(wrapped.heights);
      g.vertical_bar = bar;
      if (bar || g.total_lines <= text_rows) break;
    }
  } else {
    g.cut = diff::render::cut_rows(rows, {}, 1);
    g.total_lines = diff::render::view_size(row_count, g.cut);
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
