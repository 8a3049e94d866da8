#pragma once

// Where the Preview's rows go in its body: the screen lines of each row, the two scrollbar
// decisions and the list rectangle they leave. The one computation both the pane drawing and the
// application's scrolling and paging use, so what is paged and what is drawn agree.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "diff/presentation.hpp"
#include "diff/render/measure_memo.hpp"
#include "diff/render/reachable_rows.hpp"

namespace ovix::app {

struct PreviewGeometry {
  // Where the view ends early because its lines would pass what an offset reaches; none when
  // every row is in view. Heights and lines below count view positions (reachable_rows.hpp).
  std::optional<diff::render::RowCut> cut;
  // Screen lines per view position while wrapping; none unwrapped (every row one line).
  std::shared_ptr<const std::vector<std::uint64_t>> heights;
  std::uint64_t total_lines = 0;
  std::uint16_t content_width = 0;  // widest row, gutter included (unwrapped)
  bool vertical_bar = false;
  bool horizontal_bar = false;  // never while wrapping
  std::uint16_t list_width = 0;
  std::uint16_t list_height = 0;

  friend bool operator==(const PreviewGeometry& a, const PreviewGeometry& b) {
    const bool same_heights = a.heights && b.heights ? *a.heights == *b.heights : a.heights == b.heights;
    return a.cut == b.cut && same_heights && a.total_lines == b.total_lines && a.content_width == b.content_width &&
           a.vertical_bar == b.vertical_bar && a.horizontal_bar == b.horizontal_bar && a.list_width == b.list_width &&
           a.list_height == b.list_height;
  }
};

// For a body `width` columns wide with `text_rows` rows left for the rows (the search line
// already taken off). The measures come from `measures` when it measures `presentation`, else
// they are taken afresh; the result is the same.
PreviewGeometry preview_geometry(const diff::DiffPresentation& presentation, std::uint16_t width,
                                 std::uint16_t text_rows, bool wrap,
                                 const diff::render::MeasureMemo* measures = nullptr);

}  // namespace ovix::app
