#pragma once

// The application record: the whole state of the user interface, changed only through `apply`
// with one action at a time, which returns the effects the shell performs. Nothing here blocks,
// runs Git, reads files or the clock, or touches the terminal: slow work leaves as an effect and
// comes back as an action, tagged with the request id it answers.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/action.hpp"
#include "app/app_snapshot.hpp"
#include "app/effect.hpp"
#include "app/mutation_slot.hpp"
#include "app/confirmation.hpp"
#include "app/context_selection.hpp"
#include "app/frame_layout.hpp"
#include "app/palette_command.hpp"
#include "app/pane.hpp"
#include "app/repository_context_state.hpp"
#include "app/repository_memo.hpp"
#include "app/sync_slot.hpp"
#include "app/view_state.hpp"
#include "config/config_state.hpp"
#include "git/history/changed_paths.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/history/history_model.hpp"

namespace ovix::app {

struct App {
  ViewState view;
  // The repository context generation the remote list was loaded at; none while no remote list
  // belongs to the current repository.
  std::optional<model::DiscoveryGeneration> remotes_generation;
  std::filesystem::path worktree_path;  // every result carries the path it was made for
  model::history::HistoryModel history;
  std::vector<git::BranchRef> branches;
  std::vector<git::TagRef> tags;
  git::remote::RemoteList remotes;
  std::vector<git::stash::StashEntry> stashes;  // newest first
  config::ConfigState config;
  MutationSlot mutation;
  SyncSlot sync;
  RepositoryContextState repository;
  PendingConfirmation pending_confirmation;  // the request parked behind the confirmation dialog
  std::shared_ptr<const git::history::ChangedPaths> commit_files;  // of the expanded commit
  // The newest request of each kind; a result carrying another id is stale.
  std::uint64_t repository_request_id = 0;
  std::uint64_t history_request_id = 0;
  std::uint64_t details_request_id = 0;
  std::uint64_t files_request_id = 0;
  std::uint64_t refs_request_id = 0;
  std::uint64_t remotes_request_id = 0;
  std::uint64_t diff_request_id = 0;
  std::uint64_t next_request_id = 1;  // the operation id of the next mutation or synchronisation
  bool repository_loading = false;    // a discovery started by a refresh is in flight
  // The Changes tree rows, their widths and the Context summary of `repository` with the
  // collapsed folders; rebuilt by `apply` whenever either changes, shared with every snapshot.
  std::shared_ptr<const RepositoryMemo> repository_memo;

  // A fresh record for the path: nothing loaded, the terminal 80 by 24, the Preview preferences
  // of the configuration. Runs nothing.
  App(std::filesystem::path worktree, config::ConfigState config);

  // The one door for actions: the update's effects, in its order, nothing added.
  Effects apply(Action action);

  // A read-only copy for one frame; shared parts are shared, nothing here changes.
  AppSnapshot snapshot() const;

  // The route the focus belongs to; the Preview takes the route of the pane it shows.
  Route focused_route() const;

  // Rebuilds the repository memo when the repository state or the collapsed folders are not the
  // ones it was built from. `apply` does this after every update; code that sets those fields
  // directly calls it.
  void refresh_memo();

  // The frame layout of the current state at the stored terminal size, and its inputs.
  FrameLayout layout() const;
  LayoutInputs layout_inputs() const;
  // The same for a snapshot on a frame of the given size: equal to `layout` of the application
  // the snapshot was taken from, at that size.
  static FrameLayout frame_layout(const AppSnapshot& snapshot, std::uint16_t width, std::uint16_t height);

  // Every row of the current Context tab, in display order.
  std::vector<ContextSelection> context_tab_rows() const;
  // The Context pane's selection on its current tab.
  static std::optional<ContextSelection> selection_identity(const ContextPane& pane);

  // The palette list of `pane` (with the Context `tab`) from the live record.
  CommandList palette_entries(Pane pane, ContextTab tab) const;

 private:
  Effects update(Action action);
  bool hover(std::optional<std::string> hint);
  bool resize(std::uint16_t width, std::uint16_t height);
};

// Whether `App::apply` compares the frame layout around this action: false for the actions that
// never change the geometry by themselves (digits, toggles, hovers, resizes, wheels, ticks, diff
// results, ...), true for every other tag.
bool action_takes_layout(std::uint8_t tag);

}  // namespace ovix::app
