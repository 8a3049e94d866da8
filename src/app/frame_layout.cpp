#include "app/frame_layout.hpp"

#include <algorithm>

#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

using tui::Rect;
using tui::sat_add;
using tui::sat_sub;

// Two badges sit at the right end of the tab bar.
constexpr std::uint16_t kBadgeColumns = 16;
// Neither side of a split is ever narrower than this.
constexpr std::uint16_t kMinPaneWidth = 12;

// Natural tab widths (label and a blank on each side) for one band of terminal widths.
struct TabWidths {
  std::uint16_t min_terminal_width;
  std::array<std::uint16_t, kRouteCount> widths;  // by Route
};

// Widest band first; a terminal narrower than every band is Tiny and draws no tabs.
constexpr std::array<TabWidths, 4> kTabBands{{
    {80, {11, 11, 12, 8, 11, 11}},
    {68, {9, 9, 10, 6, 9, 9}},
    {40, {4, 4, 4, 4, 4, 4}},
    {36, {3, 3, 3, 3, 3, 3}},
}};

constexpr std::uint16_t band_sum(const TabWidths& band) {
  std::uint16_t sum = 0;
  for (auto w : band.widths) sum = sat_add(sum, w);
  return sum;
}
static_assert(band_sum(kTabBands[0]) == 64 && band_sum(kTabBands[1]) == 52 && band_sum(kTabBands[2]) == 24 &&
              band_sum(kTabBands[3]) == 18);

const TabWidths& tab_band(std::uint16_t width) {
  for (const auto& band : kTabBands)
    if (width >= band.min_terminal_width) return band;
  return kTabBands.back();
}

void lay_out_tabs(std::uint16_t width, FrameLayout& out) {
  const TabWidths& band = tab_band(width);
  const std::uint16_t available = sat_sub(width, kBadgeColumns);
  const std::uint16_t sum = band_sum(band);
  std::uint16_t x = 0;
  if (available < sum) {
    // Too narrow for the natural widths: share the columns evenly, the first tabs one wider. The
    // bands are chosen so that a Single or Split terminal always fits; this keeps any other
    // width well-defined.
    const std::uint16_t share = available / kRouteCount;
    const std::uint16_t extra = available % kRouteCount;
    for (std::size_t i = 0; i < kRouteCount; ++i) {
      std::uint16_t w = share + (i < extra ? 1 : 0);
      out.tabs[i] = Rect{x, 0, w, 1};
      x = sat_add(x, w);
    }
    return;
  }
  const std::uint16_t gap = available >= sat_add(sum, 5) ? 1 : 0;
  for (std::size_t i = 0; i < kRouteCount; ++i) {
    out.tabs[i] = Rect{x, 0, band.widths[i], 1};
    x = sat_add(sat_add(x, band.widths[i]), gap);
  }
}

// List rows of a master pane of body height `body`: its two borders and its header lines go.
std::uint16_t master_rows(Pane pane, std::uint16_t body, const LayoutInputs& in) {
  std::uint16_t rows = sat_sub(body, 2);
  switch (pane) {
    case Pane::Changes:
      return sat_sub(rows, in.changes_header_lines);
    case Pane::History:
      return sat_sub(rows, in.history_header_lines);
    case Pane::Context:
      return sat_sub(sat_sub(rows, in.context_header_lines), in.context_search_lines);
    case Pane::Preview:
      break;
  }
  return 0;
}

void set_visible_rows(Pane pane, std::uint16_t rows, FrameLayout& out) {
  if (pane == Pane::Changes) out.changes_visible_rows = rows;
  if (pane == Pane::History) out.history_visible_rows = rows;
  if (pane == Pane::Context) out.context_visible_rows = rows;
}

}  // namespace

Pane master_pane(Route route) {
  switch (route) {
    case Route::Changes:
      return Pane::Changes;
    case Route::History:
      return Pane::History;
    default:
      return Pane::Context;
  }
}

namespace {

LayoutMode layout_mode(std::uint16_t width, std::uint16_t height) {
  if (width <= 35 || height <= 7) return LayoutMode::Tiny;
  if (width < 96 || height < 18) return LayoutMode::Single;
  return LayoutMode::Split;
}

}  // namespace

FrameLayout split_pane_rects(std::uint16_t width, std::uint16_t height, const LayoutInputs& in) {
  FrameLayout out;
  const std::uint16_t tab_rows = height >= 1 ? 1 : 0;
  const std::uint16_t footer_rows = height > tab_rows ? 1 : 0;
  const std::uint16_t status_rows = sat_sub(height, tab_rows) > footer_rows ? 1 : 0;
  const std::uint16_t body_rows = sat_sub(sat_sub(sat_sub(height, tab_rows), status_rows), footer_rows);
  out.header = Rect{0, 0, width, tab_rows};
  out.body = Rect{0, tab_rows, width, body_rows};
  out.status = Rect{0, sat_add(tab_rows, body_rows), width, status_rows};
  out.footer = Rect{0, sat_add(sat_add(tab_rows, body_rows), status_rows), width, footer_rows};
  out.mode = layout_mode(width, height);

  // An out-of-range route number still names a route.
  const auto route = static_cast<Route>(static_cast<std::uint8_t>(in.route) % kRouteCount);
  const Pane master = master_pane(route);
  auto slot = [&](Pane p) -> std::optional<Rect>& { return out.panes[static_cast<std::size_t>(p)]; };

  if (out.mode == LayoutMode::Tiny) {
    slot(in.preview_focused ? Pane::Preview : master) = out.body;
    return out;
  }
  lay_out_tabs(width, out);

  if (out.mode == LayoutMode::Single) {
    if (in.preview_focused) {
      slot(Pane::Preview) = out.body;
    } else {
      slot(master) = out.body;
      set_visible_rows(master, master_rows(master, body_rows, in), out);
    }
    return out;
  }

  const std::uint16_t requested =
      in.split_override ? *in.split_override : std::min<std::uint16_t>(width / 2, in.natural_master_width);
  const std::uint16_t master_width =
      requested < kMinPaneWidth ? kMinPaneWidth : std::min(requested, sat_sub(width, kMinPaneWidth));
  slot(master) = Rect{0, out.body.y, master_width, body_rows};
  slot(Pane::Preview) = Rect{master_width, out.body.y, sat_sub(width, master_width), body_rows};
  set_visible_rows(master, master_rows(master, body_rows, in), out);
  return out;
}

}  // namespace ovix::app
