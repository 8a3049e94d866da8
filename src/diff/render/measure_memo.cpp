/*
 * Walks the rows of a presentation once per measure and answers repeat requests from what it kept.
 * Both measures are filled on first demand under one mutex, held through the measuring, so a
 * second caller waits for the result instead of repeating the walk.
 */
#include "diff/render/measure_memo.hpp"

#include <algorithm>

#include "diff/render/measure.hpp"

namespace ovix::diff::render {

WrappedHeights wrapped_heights(const DiffPresentation& presentation, std::uint16_t width) {
  auto heights = std::make_shared<std::vector<std::uint64_t>>();
  WrappedHeights out;
  if (presentation.rows) {
    heights->reserve(presentation.rows->size());
    for (const auto& row : *presentation.rows) {
      heights->push_back(wrapped_line_count(row, width));
      out.total += heights->back();
    }
  }
  out.heights = std::move(heights);
  return out;
}

MeasureMemo::MeasureMemo(DiffPresentation presentation) : presentation_(std::move(presentation)) {}

bool MeasureMemo::measures(const DiffPresentation& presentation) const {
  return presentation.rows == presentation_.rows &&
         presentation.largest_line_number == presentation_.largest_line_number;
}

std::uint16_t MeasureMemo::content_width() const {
  const std::scoped_lock lock(mutex_);
  if (!content_width_) content_width_ = render::content_width(presentation_);
  return *content_width_;
}

WrappedHeights MeasureMemo::wrapped(std::uint16_t width) const {
  const std::scoped_lock lock(mutex_);
  const auto found = std::ranges::find(wrapped_, width, &std::pair<std::uint16_t, WrappedHeights>::first);
  if (found != wrapped_.end()) return found->second;
  // The oldest inserted width goes, not the least recently used: with 80, 81, 82 and 83 kept,
  // asking for 84 drops 80 even if it was just read.
  if (wrapped_.size() == kWidthsKept) wrapped_.erase(wrapped_.begin());
  wrapped_.emplace_back(width, wrapped_heights(presentation_, width));
  return wrapped_.back().second;
}

}  // namespace ovix::diff::render
