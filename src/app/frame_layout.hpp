#pragma once

// The one division of the terminal into the tab bar, the panes, the status row and the footer.
// The renderer, the scroll helpers and the divider all ask this function, so what is drawn and
// what is scrolled can never disagree. Pure arithmetic on 16-bit cells, saturating.

#include <array>
#include <cstdint>
#include <optional>

#include "app/pane.hpp"
#include "tui/rect.hpp"

namespace ovix::app {

enum class LayoutMode : std::uint8_t {
  Split = 0,   // the master pane on the left, the Preview on the right
  Single = 1,  // only the focused pane
  Tiny = 2,    // one compact area, no tabs
};

// What a layout depends on besides the terminal size; gathered from the application or from a
// snapshot by the same builder.
struct LayoutInputs {
  Route route = Route::Changes;            // of the focused pane, or of the Preview's source
  std::uint16_t changes_header_lines = 0;  // 1 while the Changes search line is shown
  std::uint16_t history_header_lines = 0;  // 1 while the History search line is shown
  std::uint16_t context_header_lines = 2;  // the Context summary lines (context_header_lines)
  std::uint16_t context_search_lines = 0;  // 1 while the Context search line is shown
  std::uint16_t natural_master_width = 0;  // natural_master_width of the route
  std::optional<std::uint16_t> split_override;  // the master width set with the divider
  bool preview_focused = false;
  friend bool operator==(const LayoutInputs&, const LayoutInputs&) = default;
};

struct FrameLayout {
  std::array<std::optional<tui::Rect>, kPaneCount> panes{};  // by Pane
  std::array<std::optional<tui::Rect>, kRouteCount> tabs{};  // by Route
  tui::Rect header;
  tui::Rect body;
  tui::Rect status;
  tui::Rect footer;
  std::uint16_t changes_visible_rows = 0;  // list rows of a pane laid out as a list, else 0
  std::uint16_t history_visible_rows = 0;
  std::uint16_t context_visible_rows = 0;
  LayoutMode mode = LayoutMode::Tiny;

  const std::optional<tui::Rect>& pane(Pane p) const { return panes[static_cast<std::size_t>(p)]; }
  const std::optional<tui::Rect>& tab(Route r) const { return tabs[static_cast<std::size_t>(r)]; }
  friend bool operator==(const FrameLayout&, const FrameLayout&) = default;
};

// The pane a route shows its list in: Changes, History, or Context for the four Context routes.
Pane master_pane(Route route);

FrameLayout split_pane_rects(std::uint16_t width, std::uint16_t height, const LayoutInputs& inputs);

}  // namespace ovix::app
