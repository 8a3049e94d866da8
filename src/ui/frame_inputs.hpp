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

// What a frame needs that walks whole lists: the record keeps it per repository context,
// collapsed set, search and terminal height rather than measuring it for every frame.
struct ListMeasures {
  // The visible Changes tree rows of the ready context (empty otherwise), in display order.
  std::shared_ptr<const TreeRows> changes_rows;
  std::uint16_t natural_width = 0;         // of the shown route's master pane
  std::uint16_t context_header_lines = 0;  // looks for a conflict in every path
};

struct FrameInputs {
  app::FrameLayout layout;
  std::shared_ptr<const TreeRows> changes_rows;
  std::uint16_t natural_width = 0;  // as the layout used it
};

// The route the frame shows: the focused pane's, or the Preview source's.
app::Route shown_route(const app::AppSnapshot& snapshot);

// The Changes tree rows of the snapshot: every folder and changed path, none below a collapsed
// folder. Walks the whole status map.
std::shared_ptr<const TreeRows> changes_tree_rows(const app::AppSnapshot& snapshot);

// The measures of the snapshot for a terminal `height` rows high; their cost follows the shown
// route's whole list.
ListMeasures measure_lists(const app::AppSnapshot& snapshot, std::uint16_t height);
// The same with the Changes tree rows already known.
ListMeasures measure_lists(const app::AppSnapshot& snapshot, std::uint16_t height,
                           std::shared_ptr<const TreeRows> rows);

// The layout of the snapshot in a terminal of `size` (never the size stored in the snapshot, so
// a frame against a terminal that was just resized still fits it), from measures taken for it.
FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size, const ListMeasures& measures);
// The same, measuring afresh.
FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size);

}  // namespace ovix::ui
