#pragma once

// What the sibling terminal `ulmar` offers beyond a plain terminal; fixed when the modes open.

namespace ovix::terminal {

struct TerminalCapabilities {
  bool grid_shapes = false;        // ULMAR_GRID_SHAPES is exactly "1"
  bool pane_navigation = false;    // ULMAR_PANE_NAVIGATION is exactly "1"
  bool pane_resize = false;        // ULMAR_PANE_RESIZE is exactly "1"
  bool working_directory = false;  // TERM_PROGRAM is "ulmar" (ASCII case-insensitive)
  bool clipboard = false;          // the same TERM_PROGRAM test
  bool progress = false;           // the same TERM_PROGRAM test

  friend constexpr bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
};

}  // namespace ovix::terminal
