#pragma once

// Where the Preview's rows go in its body: the screen lines of each row, the two scrollbar
// decisions and the list rectangle they leave. The one computation both the pane drawing and the
// application's scrolling and paging use, so what is paged and what is drawn agree.

#include <cstdint>
#include <optional>
#include <vector>

#include "diff/presentation.hpp"

namespace ovix::app {

struct PreviewGeometry {
  // Screen lines per row while wrapping; none unwrapped (every row one line).
  std::optional<std::vector<std::uint64_t>> heights;
  std::uint64_t total_lines = 0;
  std::uint16_t content_width = 0;  // widest row, gutter included (unwrapped)
  bool vertical_bar = false;
  bool horizontal_bar = false;  // never while wrapping
  std::uint16_t list_width = 0;
  std::uint16_t list_height = 0;

  friend bool operator==(const PreviewGeometry&, const PreviewGeometry&) = default;
};

// For a body `width` columns wide with `text_rows` rows left for the rows (the search line
// already taken off).
PreviewGeometry preview_geometry(const diff::DiffPresentation& presentation, std::uint16_t width,
                                 std::uint16_t text_rows, bool wrap);

}  // namespace ovix::app
