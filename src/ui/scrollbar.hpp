#pragma once

// A one-cell-thick scrollbar: a track with a thumb sized and placed in proportion to the
// viewport and offset, recorded as two hit entries (track, then thumb above it) that carry the
// geometry mouse input needs to turn a click or a drag into an offset.

#include <cstdint>

#include "app/pane.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

struct ScrollbarSpec {
  bool vertical = true;  // a column scrolling rows; else a row scrolling columns
  app::Pane owner = app::Pane::Changes;
  tui::Rect area;               // one column wide (vertical) or one row high (horizontal)
  std::uint16_t content = 0;    // offsets beyond the first viewport
  std::uint16_t offset = 0;     // already clamped by the caller
  std::uint16_t viewport = 0;   // rows or columns visible at once
};

// The track and thumb of `spec`; none when there is nothing to scroll or no room for a track.
std::optional<ScrollbarGeometry> scrollbar_geometry(const ScrollbarSpec& spec);

// Draws the scrollbar and appends its two entries; does nothing when there is no geometry.
void render_scrollbar(tui::Buffer& buf, const theme::Theme& theme, HitEntries& hits, const ScrollbarSpec& spec);

}  // namespace ovix::ui
