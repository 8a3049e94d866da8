#pragma once

// The application record: the whole state of the user interface, changed only through `apply`
// with one action at a time, which returns the effects the shell performs. Nothing here blocks,
// runs Git, reads files or the clock, or touches the terminal: slow work leaves as an effect and
// comes back as an action, tagged with the request id it answers.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/action.hpp"
#include "app/app_snapshot.hpp"
#include "app/confirmation.hpp"
#include "app/context_selection.hpp"
#include "app/effect.hpp"
#include "app/frame_layout.hpp"
#include "app/history_items.hpp"
#include "app/list_widths_memo.hpp"
#include "app/mutation_slot.hpp"
#include "app/palette_command.hpp"
#include "app/pane.hpp"
#include "app/preview_geometry.hpp"
#include "app/preview_request.hpp"
#include "app/repository_context_state.hpp"
#include "app/repository_memo.hpp"
#include "app/shared_list.hpp"
#include "app/shared_remote_list.hpp"
#include "app/sync_slot.hpp"
#include "app/view_state.hpp"
#include "config/config_state.hpp"
#include "git/history/changed_paths.hpp"
#include "git/refs.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/history/history_model.hpp"

namespace ovix::app {

// Where the list loads (history pages, commit details and files, the Context lists) run, and the
// generation their results must carry.
struct ListTarget {
  std::filesystem::path root;  // the working-tree root
  std::optional<git::repository::HeadState> head;  // none while only the root is known
  model::DiscoveryGeneration generation;
  // False from the refresh until the load finds the root: `root` is then the path as given, which
  // only a read that gives the same from any folder of the working tree may use.
  bool located = true;
};

struct App {
  ViewState view;
  // The repository context generation the remote list was loaded at; none while no remote list
  // belongs to the current repository.
  std::optional<model::DiscoveryGeneration> remotes_generation;
  std::filesystem::path worktree_path;  // every result carries the path it was made for
  model::history::HistoryModel history;
  // The lists each load replaces whole, shared with every snapshot.
  SharedList<git::BranchRef> branches;
  SharedList<git::TagRef> tags;
  SharedRemoteList remotes;
  SharedList<git::stash::StashEntry> stashes;  // newest first
  config::ConfigState config;
  MutationSlot mutation;
  SyncSlot sync;
  RepositoryContextState repository;
  PendingConfirmation pending_confirmation;  // the request parked behind the confirmation dialog
  // A path discard or delete whose paths' identity is being read; its confirmation opens with
  // that identity when the read answers.
  std::optional<git::mutation::MutationRequest> awaiting_path_identity;
  // Reopen the composer of their kind until a commit or amend of that kind succeeds.
  composer::SubmittedMessages submitted_messages;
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
  // A trust request is answered by a configuration load; while Git programs were held back the
  // repository is then loaded again, which tells whether they now run.
  bool trust_requested = false;
  bool trust_reload = false;
  // The newest load from the refresh, its working tree once its root is known, with HEAD once its
  // discovery answered, until the load itself is applied: the lists on screen load from it while
  // the status is still read.
  std::optional<ListTarget> discovered;
  // Which lists the newest load has asked for. Those of the route on screen (or moved to) go while
  // its status is read; the others wait until the load is installed, so that their Git reads do
  // not run beside the status.
  struct ListsAsked {
    bool history = false;
    bool refs = false;
    bool remotes = false;
  };
  ListsAsked lists_asked;
  // The Changes tree rows, their widths and the Context summary of `repository` with the
  // collapsed folders; rebuilt by `apply` whenever either changes, shared with every snapshot.
  std::shared_ptr<const RepositoryMemo> repository_memo;
  // The file trees of the expanded commit and the expanded stashes; rebuilt by `apply` whenever
  // `commit_files`, `stashes` or the expanded stashes change, shared with every snapshot.
  std::shared_ptr<const ExpandedTreesMemo> expanded_trees;
  // The History items of the loaded pages and the expansion; rebuilt on first use after they change.
  std::shared_ptr<const HistoryItemsMemo> history_items_memo;
  // The widest rows of the commits, branches, tags and remotes; remeasured by `apply` when one
  // of those lists is replaced, shared with every snapshot.
  std::shared_ptr<const ListWidthsMemo> list_widths;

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
  // ones it was built from, and the expanded trees when their inputs changed. `apply` does this
  // after every update; code that sets those fields directly calls it.
  void refresh_memo();
  // The History items of the current pages and expansion, rebuilt when those changed.
  const HistoryItemsMemo& history_items();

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

  // The handlers `update` dispatches to, by concern. Flag handlers return whether they changed
  // something; list handlers return the whole effect list of the action.

  // Routes, panes, focus and the key state (update_routes.cpp).
  void clear_key_state();
  // Every pane's search input and the push filter stop being edited; the texts stay.
  void leave_search_inputs();
  bool go_to_route(Route route);
  bool cycle_route(bool backward);
  bool focus_pane(Pane pane);
  // A new Context tab starts at its top with an empty search, its selection found again.
  void reset_context_tab();
  void cycle_context_tab(Step step);
  Effects navigate_pane(Direction direction);
  bool handle_digit(std::uint8_t digit);
  bool tick();
  bool escape_quits() const;
  Effects context_pane_action(ContextCommand command);

  // Escape while a fetch runs (update_escape.cpp).
  Effects cancel_fetch();

  // The repository load and the list results (update_loads.cpp). `after_change` and
  // `change_restored_head`: see Effect::DiscoverRepository.
  Effects refresh_repository(std::shared_ptr<const model::RepositoryContext> after_change = {},
                             bool change_restored_head = true);
  Effects repository_located(Action::RepositoryLocated result);
  Effects repository_discovered(Action::RepositoryDiscovered result);
  Effects repository_loaded(Action::RepositoryLoaded result);
  // `lists_requested`: the Context lists and the first history page were already asked for at
  // this load's discovery, so their state is kept. `memo`: the job's layout of the new context,
  // taken when it was built for the folders collapsed now.
  void apply_repository_loaded(std::expected<model::RepositoryLoad, git::LoadFailure> outcome, bool lists_requested,
                               std::shared_ptr<const RepositoryMemo> memo);
  // Takes `target` as the load's list target, in place of the older lists' state, and asks for
  // its lists.
  Effects discover_lists(ListTarget target);
  // Forgets the Context lists' and the history page's failures and loading marks of an older load.
  void forget_lists();
  Effects history_page_loaded(Action::HistoryPageLoaded result);
  Effects commit_details_loaded(Action::CommitDetailsLoaded result);
  Effects commit_files_loaded(Action::CommitFilesLoaded result);
  Effects refs_loaded(Action::RefsLoaded result);
  Effects remotes_loaded(Action::RemotesLoaded result);
  void revalidate_history_selection();
  void revalidate_context_selection();

  // The Preview's request (update_preview.cpp).
  std::optional<PreviewRequest> preview_request() const;
  // The same with the Changes paths not listed yet: what every action compares.
  std::optional<PreviewPlan> preview_plan() const;
  void request_preview(Effects& effects);
  void scroll_to(Pane pane, ScrollAxis axis, std::uint16_t offset);

  // Motions with a count, in whatever holds the keys (update_motion.cpp).
  void scroll(MotionKind motion);
  void move_changes_cursor(MotionKind motion, std::uint16_t count);
  void extend_changes_range();
  void clear_selection_set();  // the cursor stays
  void move_history_cursor(MotionKind motion, std::uint16_t count);
  void move_context_cursor(MotionKind motion, std::uint16_t count);
  void select_context_item(const ContextSelection& selection);

  // The search lines and each pane's matches (update_search.cpp). The flag moves the cursor to,
  // selects or scrolls to the current match.
  bool search_action(const Action& action);
  bool search_step(Step step);
  void refresh_changes_matches(bool move_cursor = false);
  void refresh_preview_matches(bool scroll = false);
  bool refresh_history_matches(bool select = false);
  bool refresh_context_matches(bool select = false);

  // The prepared diff in the Preview and its geometry (update_preview_diff.cpp).
  Effects diff_prepared(Action::DiffPrepared result);
  void restore_hunk_cursor();
  void extend_hunk_range();
  // The Preview's geometry as the pane draws it; none without rows or a Preview area.
  std::optional<PreviewGeometry> preview_view_geometry() const;
  // The screen line of the Preview on which presentation row `row` starts; a row the view does
  // not reach gives the line of the notice that says so.
  std::uint16_t preview_display_line(std::size_t row) const;
  // Rows for diff text in the Preview pane, at least 1.
  std::uint16_t preview_text_rows() const;
  void move_preview(MotionKind motion, std::uint16_t count);
  bool step_hunk(Step step);
  bool open_diff_target();

  // The Escape that peels one layer (update_escape.cpp).
  bool escape_generic();

  // Scroll offsets that keep a selection in view (update_offsets.cpp).
  void changes_offset();
  void keep_cursor_visible();
  void history_offset();
  void wheel_scroll(Pane pane, ScrollAxis axis, std::int16_t delta);

  // Requests that follow a changed selection or an installed load (update_requests.cpp).
  void request_history_page(Effects& effects);
  void request_commit_files(const std::string& commit, Effects& effects);
  void reselect_preview(Effects& effects);
  void request_commit_details(Effects& effects);
  void restore_history_selection(Effects& effects);
  void request_context_lists(Effects& effects);
  // The discovered working tree, else the ready context's; none without a working tree.
  std::optional<ListTarget> load_target() const;
  // Requests, from `target`, the first history page and the Context lists this load has not asked
  // for yet: the remotes only once its HEAD is known.
  void request_lists(const ListTarget& target, Effects& effects);
  // The same for the lists the focused route shows, while a load is in flight.
  void request_shown_lists(Effects& effects);
  void request_first_page(const ListTarget& target, Effects& effects);
  void request_refs(const ListTarget& target, Effects& effects);
  void request_remotes(const ListTarget& target, Effects& effects);

  // The other handlers, each in the update_*.cpp file of its concern.
  Effects toggle_stage();
  Effects discard_selection();
  Effects request_commit();
  Effects request_amend();
  Effects request_fetch();
  Effects request_pull();
  Effects open_push_destination_picker();
  Effects request_force_with_lease();
  Effects request_interactive_handoff();
  Effects repository_operation_action(git::repository::OperationAction action);
  Effects context_item_command(ContextCommand command);  // create, delete, apply
  Effects submit_name_prompt(std::uint32_t code);
  Effects submit_commit_composer(const composer::ComposerCommand& command);
  Effects confirm();
  Effects select_remote();
  Effects choose_push_destination();
  Effects activate_context_item();
  // The selected stash of a Stashes tab applied by its object id, never dropped: ApplyStash or
  // ApplyStashRetained; nothing without a listed selection and a worktree (src/app/context/).
  Effects apply_stash(git::mutation::MutationKind kind);
  Effects apply_mutation_result(git::mutation::MutationTaskEvent event);
  Effects apply_synchronization_result(SyncTaskEvent event);
  Effects config_loaded(Action::ConfigLoaded result);
  Effects preview_preferences_saved(Action::PreviewPreferencesSaved result);
  // Opens the trust question; confirmed, it persists trust when nothing it showed has changed.
  Effects trust();
  Effects give_trust(const std::optional<TrustQuestion>& asked);
  Effects copy_identity();
  Effects pane_commands_action(Action::OpenPaneCommands action);
  Effects run_command(std::uint8_t command);
  Effects palette_action(const Action& action);  // what an open palette makes of a key
  Effects collapse_or_expand(Direction direction);
  Effects resize_pane(Direction direction);
  Effects step_divider(Direction direction);
  Effects resize_divider_to(std::uint16_t column);
  bool select_change(SelectionMode mode, const model::path_tree::TreeRow& row);
  bool select_hunk(SelectionMode mode, std::uint64_t hunk);
  bool select_commit(bool extend, const std::string& commit);
  bool select_commit_file(const std::string& commit, const model::path_tree::TreeRow& row);
  Effects toggle_commit_files(const std::string& commit);
  bool select_branch(const std::string& name);
  bool select_tag(const std::string& name);
  bool select_stash(const git::stash::StashKey& stash);
  bool select_stash_file(const git::stash::StashKey& stash, const model::path_tree::TreeRow& row);
  bool toggle_stash_files(const git::stash::StashKey& stash);
  bool select_remote_entry(const std::string& name);
  bool choose_remote_row(const std::string& name);
  bool choose_push_destination_row(const std::string& remote, const std::string& branch);
  bool toggle_visual_selection();
  bool toggle_selection_item();
  bool activate();
  void toggle_preference(std::uint8_t tag);
  void toggle_palette();

  // The marked sets (update_selection.cpp). A toggled key starts the anchor when there is none.
  void toggle_selection_key(const model::path_tree::TreeRow& row);
  // What the copy command copies from the focused pane's selection; none when nothing is.
  std::optional<std::string> selection_clipboard_text() const;

  // The composer in INSERT mode with the staged changes as they are now, on the message of a
  // submitted commit or amend of the same kind that has not succeeded, else on an empty title
  // (update_commit.cpp).
  Effects open_commit_composer(bool amend);

  // One repository change at a time (update_mutation.cpp). The operation counter's next id, never
  // 0; a request id taken for a refused request is not given again.
  std::uint64_t take_request_id();
  // The guard every built request passes: refused while a mutation or a synchronisation is queued
  // or running, else Queued and handed to the shell.
  Effects queue_mutation(git::mutation::MutationRequest request);
  // Parks the request behind the confirmation dialog that shows its scope.
  Effects open_mutation_confirmation(git::mutation::MutationRequest request);
  // The discard command's guard: the mutation slot idle or succeeded, no synchronisation queued
  // or running, no confirmation open.
  bool discard_may_open() const;
  // A path discard or delete first has its paths' identity read; the confirmation opens when
  // the newest such read answers.
  Effects read_path_identity(git::mutation::MutationRequest request);
  Effects path_identity_read(Action::PathIdentityRead result);
  // A refusal that an exact diff repairs: the text, whitespace no longer ignored, the Preview
  // prepared again.
  Effects report_mutation_refusal(std::string message);
  // A built request queued (or parked), or the builder's refusal reported (update_stage.cpp).
  Effects planned_mutation(git::mutation::MutationRequest::Built built, bool parked);

  // One synchronisation at a time (update_sync.cpp). Whether a synchronisation command may build
  // a request now; a refusal may set the status line.
  bool can_synchronize();
  // The ready context and a copy of its worktree root; else the refusal's effects (the status
  // line may have been set).
  struct SyncWorktree {
    std::shared_ptr<const model::RepositoryContext> context;
    std::filesystem::path root;
  };
  std::expected<SyncWorktree, Effects> require_worktree();
  // The guard every built synchronisation request passes: refused while a mutation or a
  // synchronisation is queued or running, else Queued and handed to the shell.
  Effects queue_synchronization(git::remote::SyncRequest request);
  // The builder's refusal on the status line.
  Effects report_sync_request_error(const git::remote::SyncRequestError& error);
  // A fetch of the named remote, built and queued.
  Effects start_fetch(const std::string& remote);

  // Push destinations and retries (update_push.cpp). A failed synchronisation rebuilt for the
  // current state under a new operation id, aimed where the failed one was; else the refusal text.
  std::expected<git::remote::SyncRequest, std::string> validate_sync_retry(const git::remote::SyncRequest& failed);
  // The failed push (or the push under a force-with-lease) rebuilt on its remote and destination
  // with the expected object ID known now; else the refusal text.
  std::expected<git::remote::SyncRequest, std::string> rebuild_push_retry(const SyncWorktree& worktree,
                                                                         std::uint64_t operation_id,
                                                                         const git::remote::SyncRequest& failed,
                                                                         bool set_upstream);

 private:
  friend struct UpdateDispatch;  // the handler of each action (update_dispatch.cpp)
  Effects update(Action action);
  bool hover(std::optional<std::string> hint);
  bool resize(std::uint16_t width, std::uint16_t height);
};

// Whether `App::apply` compares the frame layout around this action: false for the actions that
// never change the geometry by themselves (digits, toggles, hovers, resizes, wheels, ticks, diff
// results, ...), true for every other tag.
bool action_takes_layout(std::uint8_t tag);

}  // namespace ovix::app
