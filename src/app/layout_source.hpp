#pragma once

// The one road from a record to the inputs of a frame layout. The application and a snapshot
// both describe themselves as a LayoutSource, so the layout a handler computes and the layout a
// frame is drawn with are built by the same code and cannot drift apart.

#include <cstdint>
#include <optional>
#include <span>

#include "app/file_tree_memo.hpp"
#include "app/frame_layout.hpp"
#include "app/list_widths_memo.hpp"
#include "app/pane.hpp"
#include "app/repository_context_state.hpp"
#include "app/repository_memo.hpp"
#include "app/view_state.hpp"
#include "git/history/changed_paths.hpp"
#include "git/refs.hpp"
#include "git/remote/configured_upstream.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/history/history_model.hpp"

namespace ovix::app {

// What a layout reads of a record; every pointer is to a part of that record.
struct LayoutSource {
  const ViewState* view = nullptr;
  const RepositoryContextState* repository = nullptr;
  const RepositoryMemo* memo = nullptr;  // measured afresh when null or built from other inputs
  const model::history::HistoryModel* history = nullptr;
  std::span<const git::BranchRef> branches;
  std::span<const git::TagRef> tags;
  std::span<const git::remote::RemoteEntry> remotes;
  const std::optional<git::remote::ConfiguredUpstream>* upstream = nullptr;
  std::span<const git::stash::StashEntry> stashes;
  const git::history::ChangedPaths* commit_files = nullptr;
  bool refresh_running = false;
  const ExpandedTreesMemo* trees = nullptr;  // measured afresh when null or built from other inputs
  const ListWidthsMemo* lists = nullptr;     // the same
};

// The route the focus shows: the focused pane's, or for the Preview the route of its source.
Route focused_route(const ViewState& view);

// The inputs of the layout of `source` on a terminal `terminal_height` rows high.
LayoutInputs layout_inputs(const LayoutSource& source, std::uint16_t terminal_height);

}  // namespace ovix::app
