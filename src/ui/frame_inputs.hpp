#pragma once

// What a frame needs beyond the snapshot and cannot draw row by row: the layout of the terminal
// and the visible rows of the Changes tree. Both come from the record's repository memo, which
// the snapshot shares, so a frame's own work follows what is on screen, and its layout is the
// one the application's handlers compute.

#include <memory>

#include "app/app_snapshot.hpp"
#include "app/frame_layout.hpp"
#include "app/repository_memo.hpp"
#include "model/path_tree/tree_row.hpp"
#include "tui/rect.hpp"

namespace ovix::ui {

using TreeRows = decltype(app::RepositoryMemo::tree_rows);

struct FrameInputs {
  app::FrameLayout layout;
  // The memo the rows below belong to (the snapshot's, or one built for an edited snapshot).
  std::shared_ptr<const app::RepositoryMemo> memo;
  // The visible Changes tree rows of the ready context (empty otherwise), in display order.
  std::shared_ptr<const TreeRows> changes_rows;
};

// The route the frame shows: the focused pane's, or the Preview source's.
app::Route shown_route(const app::AppSnapshot& snapshot);

// The snapshot's memo when it was built from the snapshot's context and collapsed set; else one
// built for them (a snapshot edited by hand), which walks the whole status map.
std::shared_ptr<const app::RepositoryMemo> repository_memo(const app::AppSnapshot& snapshot);

// The Changes tree rows of the snapshot: every folder and changed path, none below a collapsed
// folder; shared with its memo.
std::shared_ptr<const TreeRows> changes_tree_rows(const app::AppSnapshot& snapshot);

// The layout of the snapshot in a terminal of `size` (never the size stored in the snapshot, so
// a frame against a terminal that was just resized still fits it), as App::frame_layout makes it.
FrameInputs frame_inputs(const app::AppSnapshot& snapshot, tui::Size size);

}  // namespace ovix::ui
