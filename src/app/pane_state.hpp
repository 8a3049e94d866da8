#pragma once

// What each of the four panes remembers: its search line, cursors, selections, expanded rows,
// loading flags and last failures.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/context_selection.hpp"
#include "app/pane.hpp"
#include "app/preview_presentation.hpp"
#include "config/settings.hpp"
#include "git/history/commit_details.hpp"
#include "git/load_failure.hpp"
#include "git/path_order.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

// The search line of a pane. The line shows while it is being edited or its query is not empty.
template <typename Match>
struct PaneSearch {
  std::optional<std::size_t> current_match;  // index into matches, the match last stepped to
  std::string query;
  std::vector<Match> matches;  // in display order
  bool input_active = false;

  friend bool operator==(const PaneSearch&, const PaneSearch&) = default;
};

struct ChangesSelection {
  std::optional<model::path_tree::TreeRow> anchor;  // where a visual range started
  std::set<model::path_tree::TreeRow> selected;
  bool visual = false;

  friend bool operator==(const ChangesSelection&, const ChangesSelection&) = default;
};

struct ChangesPane {
  PaneSearch<model::path_tree::TreeRow> search;
  std::optional<model::path_tree::TreeRow> cursor;
  ChangesSelection selection;
  git::PathSet collapsed;  // folders whose rows are hidden

  friend bool operator==(const ChangesPane&, const ChangesPane&) = default;
};

struct PreviewPane {
  PaneSearch<std::size_t> search;  // matches are row indexes of the presentation
  std::optional<std::uint64_t> hunk_cursor;
  std::optional<std::uint64_t> visual_anchor;
  std::set<std::uint64_t> selected_hunks;
  bool visual = false;
  std::optional<std::string> error;  // of the last failed preparation
  std::optional<PreviewPresentation> presentation;
  config::PreviewPreferences preferences;
  // A Changes file with staged and unstaged changes shows its staged change.
  bool staged_side = false;
  bool loading = false;
  PreviewSource source = PreviewSource::Changes;

  friend bool operator==(const PreviewPane&, const PreviewPane&) = default;
};

struct HistoryPane {
  PaneSearch<std::string> search;  // matches are commit ids
  // The file row of the expanded commit under the cursor; none while the commit row is selected.
  std::optional<model::path_tree::TreeRow> file_cursor;
  std::optional<std::string> selected_commit;
  std::optional<std::string> expanded_commit;
  std::optional<std::string> range_anchor;
  std::optional<git::LoadFailure> page_failure;
  std::optional<git::LoadFailure> details_failure;
  std::optional<git::LoadFailure> files_failure;
  std::shared_ptr<const git::history::CommitDetails> details;  // of the selected commit; shared
  bool page_loading = false;
  bool details_loading = false;
  bool files_loading = false;

  friend bool operator==(const HistoryPane&, const HistoryPane&) = default;
};

struct ContextPane {
  PaneSearch<ContextSelection> search;
  // The file row of an expanded stash under the cursor; none while the stash row is selected.
  std::optional<model::path_tree::TreeRow> file_cursor;
  std::optional<std::string> selected_branch;
  std::optional<std::string> selected_tag;
  std::optional<std::string> selected_remote;
  std::optional<git::stash::StashKey> selected_stash;
  std::optional<git::LoadFailure> refs_failure;
  std::optional<git::LoadFailure> stashes_failure;
  std::optional<git::LoadFailure> remotes_failure;
  StashKeySet expanded_stashes;
  bool refs_loading = false;
  bool stashes_loading = false;
  bool remotes_loading = false;
  ContextTab tab = ContextTab::Branches;

  friend bool operator==(const ContextPane&, const ContextPane&) = default;
};

}  // namespace ovix::app
