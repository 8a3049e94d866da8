#pragma once

// The two measures of one presentation, worked out once and kept: the widest row, and for a text
// width the wrapped height of every row with their sum. Each equals what content_width and
// wrapped_line_count give afresh; the memo only spares the walk over every row that each frame
// and each scrolling key would otherwise make (over 50,000 rows, milliseconds). Made when the
// application takes a presentation and shared with every snapshot, so it locks its own state.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "diff/presentation.hpp"

namespace ovix::diff::render {

struct WrappedHeights {
  std::shared_ptr<const std::vector<std::uint64_t>> heights;  // wrapped_line_count of each row
  std::uint64_t total = 0;                                    // their sum
};

// The heights of every row of `presentation` wrapped at `width` text columns, measured afresh.
WrappedHeights wrapped_heights(const DiffPresentation& presentation, std::uint16_t width);

class MeasureMemo {
 public:
  explicit MeasureMemo(DiffPresentation presentation);

  // Whether it measures exactly these rows (the same shared rows and gutter).
  bool measures(const DiffPresentation& presentation) const;

  std::uint16_t content_width() const;
  WrappedHeights wrapped(std::uint16_t width) const;

 private:
  static constexpr std::size_t kWidthsKept = 4;  // a resize or the scrollbar's column each add one

  DiffPresentation presentation_;
  mutable std::mutex mutex_;
  mutable std::optional<std::uint16_t> content_width_;
  mutable std::vector<std::pair<std::uint16_t, WrappedHeights>> wrapped_;  // the newest last
};

}  // namespace ovix::diff::render
