#pragma once

// The width the master pane of a route needs to show its title, its header lines and every row
// without cutting anything, borders included. Measured from the same texts the panes draw.
//
// The cost is proportional to the route's whole list (every Changes tree row, every commit,
// every branch...), not to what is visible: over 100,000 changed paths the Changes rows and the
// Context summary are far too slow for a frame, so the application passes its repository memo,
// which holds them measured.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "app/context_rows.hpp"
#include "app/file_tree_memo.hpp"
#include "app/list_widths_memo.hpp"
#include "app/pane.hpp"
#include "app/pane_texts.hpp"
#include "app/repository_context_state.hpp"
#include "app/repository_memo.hpp"
#include "git/history/changed_paths.hpp"
#include "git/path_order.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/history/history_model.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

struct ChangesWidthInputs {
  std::span<const model::path_tree::TreeRow> tree_rows;  // the visible tree rows of the Ready context
  const git::PathSet* collapsed = nullptr;        // folders whose contents are hidden
  SearchLineState search;
};

struct HistoryWidthInputs {
  const model::history::HistoryRows* entries = nullptr;
  bool capped = false;
  bool page_loading = false;
  std::optional<std::string_view> page_failure;     // message of the last failed page
  std::optional<std::string_view> expanded_commit;  // object id
  const git::history::ChangedPaths* commit_files = nullptr;
  SearchLineState search;
};

struct ContextWidthInputs {
  std::span<const git::BranchRef> branches;
  std::span<const git::TagRef> tags;
  std::span<const git::remote::RemoteEntry> remotes;
  const std::optional<git::remote::ConfiguredUpstream>* upstream = nullptr;  // none reads as no upstream
  std::span<const git::stash::StashEntry> stashes;
  const StashKeySet* expanded_stashes = nullptr;  // stashes whose files are shown
  std::optional<std::string_view> refs_failure;  // Branches and Tags
  std::optional<std::string_view> remotes_failure;
  std::optional<std::string_view> stashes_failure;
  SearchLineState search;
};

struct NaturalWidthInputs {
  Route route = Route::Changes;
  std::uint16_t terminal_height = 0;
  bool refresh_running = false;
  const RepositoryContextState* repository = nullptr;  // none reads as Discovering
  // When built from `repository` and `changes.collapsed`, its tree rows, widest row and Context
  // lines stand in for measuring them again; any other memo is ignored.
  const RepositoryMemo* memo = nullptr;
  // When built from `history.commit_files`, `context.stashes` and `context.expanded_stashes`, its
  // trees' sizes and widest rows stand in for building the trees; any other memo is ignored.
  const ExpandedTreesMemo* trees = nullptr;
  // Its width of a list stands in for measuring that list when it measured exactly that list.
  const ListWidthsMemo* lists = nullptr;
  ChangesWidthInputs changes;
  HistoryWidthInputs history;
  ContextWidthInputs context;
};

std::uint16_t natural_master_width(const NaturalWidthInputs& inputs);

}  // namespace ovix::app
