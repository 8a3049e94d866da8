#pragma once

// What a frame needs beyond the snapshot and cannot draw row by row: the layout of the terminal
// and the visible rows of the Changes tree. Gathered here in one place so that the record's own
// memo of the tree rows and of the natural width can take over without any renderer changing.

#include <memory>
#include <vector>

#include "app/app_snapshot.hpp"
#include "app/frame_layout.hpp"
#include "model/path_tree/tree_row.hpp"
#include "tui/rect.hpp"

namespace ovix::ui {

using TreeRows = std::vector<model::path_tree::TreeRow>;

struct FrameInputs {
  app::FrameLayout layout;
  // The visible Changes tree rows of the ready context (empty otherwise), in display order.
  std::shared_ptr<const TreeRows> changes_rows;
  std::uint16_t natural_width = 0;  // of the shown route's master pane, as the layout used it
};

// The route the frame shows: the focused pane's, or the Preview source's.
app::Route shown_route(const app::AppSnapshot& snapshot);

// The Changes tree rows of the snapshot: every folder and changed path, none below a collapsed
// folder. Walks the whole status map.
std::shared_ptr<const TreeRows> changes_tree_rows(const app::AppSnapshot& snapshot);

// The layout of the snapshot in a terminal of `size` (never the size stored in the snapshot, so
// a frame against a terminal that was just resized still fits it) with the rows it was made from.
// Measures the natural width of the shown route afresh: its cost follows the route's whole list.
FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size);

// The same with the tree rows already known.
FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size, std::shared_ptr<const TreeRows> rows);

}  // namespace ovix::ui
