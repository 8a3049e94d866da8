#pragma once

// The read-only copy of the application that one frame is drawn from. Owned and independent of
// the application once built: the large immutable parts (history entries, the branch, tag,
// remote and stash lists, the ready context, commit details, commit files, the prepared diff, the
// repository memo) are shared, and because the application replaces such a part instead of
// changing it, a snapshot keeps the old one alive until dropped. Request ids, the operation
// counter, the remotes generation and the parked confirmation request are left out: nothing
// drawn depends on them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/file_tree_memo.hpp"
#include "app/list_widths_memo.hpp"
#include "app/mutation_slot.hpp"
#include "app/repository_context_state.hpp"
#include "app/repository_memo.hpp"
#include "app/shared_list.hpp"
#include "app/sync_slot.hpp"
#include "app/view_state.hpp"
#include "config/config_state.hpp"
#include "git/history/changed_paths.hpp"
#include "git/refs.hpp"
#include "git/remote/configured_upstream.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/history/history_model.hpp"

namespace ovix::app {

struct AppSnapshot {
  ViewState view;
  std::filesystem::path worktree_path;
  model::history::HistoryModel history;  // the entry list shared
  SharedList<git::BranchRef> branches;   // these lists shared
  SharedList<git::TagRef> tags;
  SharedList<git::remote::RemoteEntry> remotes;
  SharedList<git::remote::RemoteBranch> remote_tracking_refs;
  std::optional<std::string> remote_branch;  // the branch the remote list was made for
  std::optional<git::remote::ConfiguredUpstream> upstream;
  SharedList<git::stash::StashEntry> stashes;
  config::ConfigState config;
  MutationSlot mutation_slot;
  SyncSlot sync_slot;
  RepositoryContextState context;  // a ready context shared
  std::shared_ptr<const git::history::ChangedPaths> commit_files;
  bool refresh_running = false;
  // The application's memo of the context's tree rows, widths and summary, shared.
  std::shared_ptr<const RepositoryMemo> repository_memo;
  // The application's file trees of the expanded commit and stashes, shared.
  std::shared_ptr<const ExpandedTreesMemo> expanded_trees;
  // The application's widths of its long lists, shared.
  std::shared_ptr<const ListWidthsMemo> list_widths;
};

// The expanded trees of the snapshot's inputs: its memo, which the application keeps built from
// them, or for a snapshot made otherwise, trees built here.
std::shared_ptr<const ExpandedTreesMemo> expanded_trees_of(const AppSnapshot& snapshot);

}  // namespace ovix::app
