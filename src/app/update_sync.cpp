// One synchronisation at a time: the guards every fetch, pull and push passes, the choice of the
// remote to fetch, and the messages the synchronisation job sends back. Nothing is guessed: a pull
// needs a configured upstream, and a fetch without an obvious remote asks which one.
#include <algorithm>
#include <utility>

#include "app/app.hpp"

namespace ovix::app {

namespace {

constexpr std::string_view kOperationBusy = "A repository operation is already queued or running.";

// Looks up by key, not by name; callers then fetch with the entry's name. The pointer refers into
// the list and is null when the key has gone.
const git::remote::RemoteEntry* remote_with_key(const SharedRemoteList& list, std::string_view key) {
  const auto found = std::ranges::find(list.remotes, key, &git::remote::RemoteEntry::key);
  return found == list.remotes.end() ? nullptr : &*found;
}

// The operation id of a queued or running synchronisation; none while the slot is not busy.
std::optional<std::uint64_t> busy_operation(const SyncSlot& slot) {
  if (const auto* queued = std::get_if<SyncSlot::Queued>(&slot.value)) return queued->summary.operation_id;
  if (const auto* running = std::get_if<SyncSlot::Running>(&slot.value)) return running->summary.operation_id;
  return std::nullopt;
}

// Whether a failure may have left the repository other than the App last read it.
bool failure_refreshes(const git::remote::SyncOutcome& outcome) {
  using K = git::GitFailureKind::Kind;
  // Invalid data and a stale request call for a fresh read even when neither flag reports a
  // possible local change.
  const K kind = outcome.failure_kind.kind();
  return outcome.local_state_may_have_changed || outcome.outcome_uncertain || kind == K::InvalidData ||
         kind == K::StaleRequest;
}

}  // namespace

// The checks run from what is in progress to what is out of date. The first group and a missing
// repository refuse silently, while the others explain themselves in the status, so callers redraw
// on a refusal.
bool App::can_synchronize() {
  if (mutation.is_busy() || sync.is_busy() || view.confirmation || view.remote_picker || view.push_picker ||
      view.name_prompt || view.composer) {
    return false;
  }
  const auto& context_pane = view.context_pane;
  if (repository_loading) {
    view.status = "Repository refresh is still running; synchronization is unavailable.";
    return false;
  }
  if (context_pane.remotes_loading) {
    view.status = "Remote discovery is still running.";
    return false;
  }
  if (context_pane.remotes_failure) {
    view.status = "Remote discovery failed for the current repository state; refresh before synchronizing.";
    return false;
  }
  const auto* context = repository.ready();
  if (context == nullptr) return false;
  // The remote list has to come from the same repository generation: a list read for generation 6
  // is refused once the context is at 7.
  if (remotes_generation != context->generation) {
    view.status = "Remote discovery has not succeeded for the current repository state.";
    return false;
  }
  const auto head_branch = context->head().branch_name();
  // With a branch checked out, both sides must name the same one. With a detached head the remote
  // state must have no branch either, so an absent branch matches only another absent one.
  const bool matches = head_branch ? remotes.current_branch == *head_branch : !remotes.current_branch.has_value();
  if (!matches) {
    view.status = "Remote state does not match the current branch; refresh before synchronizing.";
    return false;
  }
  return true;
}

// Gives the context and root, or the effects the caller should return as they are: none when no
// repository is ready, a redraw when there is one without a worktree.
std::expected<App::SyncWorktree, Effects> App::require_worktree() {
  const auto* ready = std::get_if<RepositoryContextState::Ready>(&repository.value);
  if (ready == nullptr || ready->context == nullptr) return std::unexpected(Effects{});
  const auto& root = ready->context->worktree_root();
  if (!root) {
    view.status = "Synchronization requires a worktree.";
    return std::unexpected(Effects{{Effect::Redraw{}}});
  }
  return SyncWorktree{ready->context, *root};
}

Effects App::queue_synchronization(git::remote::SyncRequest request) {
  // Checked again here so that a busy slot is not overwritten, whichever path led to this call.
  if (mutation.is_busy() || sync.is_busy()) {
    view.status = std::string(kOperationBusy);
    return {{Effect::Redraw{}}};
  }
  view.status.reset();
  view.remote_picker.reset();
  view.push_picker.reset();
  // A change's earlier success is older than this request; the row shows what runs now.
  if (std::holds_alternative<MutationSlot::Succeeded>(mutation.value)) mutation = {};
  // The summary and the held-back data are handled before the request is moved into the effect.
  // The slot is filled now so that the Started message finds its operation id.
  sync = {SyncSlot::Queued{request.summary()}};
  if (const auto* context = repository.ready()) request.hold_back(context->held_back);
  return {{Effect::StartSync{std::move(request)}}, {Effect::Redraw{}}};
}

Effects App::report_sync_request_error(const git::remote::SyncRequestError& error) {
  view.status = error.display();
  return {{Effect::Redraw{}}};
}

// Expects can_synchronize to have passed. The request carries the generation and head it was made
// for, together with an id by which later messages are matched.
Effects App::start_fetch(const std::string& remote) {
  auto worktree = require_worktree();
  if (!worktree) return std::move(worktree.error());
  const auto& context = *worktree->context;
  const std::uint64_t id = take_request_id();
  auto request = git::remote::SyncRequest::fetch(id, context.repository_path, std::move(worktree->root),
                                                 context.generation.value(), context.head(), remote);
  if (!request) return report_sync_request_error(request.error());
  return queue_synchronization(std::move(*request));
}

// The remote is chosen in order: the one selected in a focused Remotes tab, the upstream's, the
// sole one, then the picker. With two remotes and an upstream on the first, a fetch from Changes
// takes the first; without an upstream it asks.
Effects App::request_fetch() {
  if (!can_synchronize()) return {{Effect::Redraw{}}};
  const auto& context_pane = view.context_pane;
  const auto& selected = context_pane.selected_remote;
  if (view.focused_pane == Pane::Context && context_pane.tab == ContextTab::Remotes && selected) {
    // A selection that is no longer in the list falls through to the upstream instead of failing.
    if (const auto* entry = remote_with_key(remotes, *selected)) return start_fetch(entry->name);
  }
  if (remotes.upstream) return start_fetch(remotes.upstream->remote);
  if (remotes.remotes.size() == 1) return start_fetch(remotes.remotes.front().name);
  if (remotes.remotes.empty()) {
    view.status = "No Git remotes are configured.";
    return {{Effect::Redraw{}}};
  }
  RemotePicker picker;
  // Keys are stored, not names, because select_remote looks the choice up by key.
  for (const auto& entry : remotes.remotes) picker.names.push_back(entry.key);
  if (selected) {
    // The picker opens on the remote selected in the Context pane when that is still listed.
    const auto found = std::ranges::find(picker.names, *selected);
    if (found != picker.names.end()) picker.selected = static_cast<std::size_t>(found - picker.names.begin());
  }
  view.remote_picker = std::move(picker);
  view.status.reset();
  return {{Effect::Redraw{}}};
}

Effects App::select_remote() {
  // The picker is taken out of the view first, because can_synchronize refuses while one is open.
  // It is therefore closed even when the fetch is refused.
  auto picker = std::exchange(view.remote_picker, std::nullopt);
  if (!picker) return {};
  if (!can_synchronize()) return {{Effect::Redraw{}}};
  if (picker->selected < picker->names.size()) {
    // Looked up again because the remote list may have changed while the picker was open.
    if (const auto* entry = remote_with_key(remotes, picker->names[picker->selected])) return start_fetch(entry->name);
  }
  view.status = "The selected remote is no longer available.";
  return {{Effect::Redraw{}}};
}

Effects App::request_pull() {
  // A focused Stashes tab gives this key its own meaning before any synchronisation guard.
  if (view.focused_pane == Pane::Context && view.context_pane.tab == ContextTab::Stashes) {
    return apply_stash(git::mutation::MutationKind::ApplyStashRetained);
  }
  if (!can_synchronize()) return {{Effect::Redraw{}}};
  auto worktree = require_worktree();
  if (!worktree) return std::move(worktree.error());
  // can_synchronize has already matched the remote state to the current branch, so an upstream
  // found here belongs to that branch.
  if (!remotes.upstream) {
    view.status = "Pull requires a configured upstream; ovix will not guess a remote or branch.";
    return {{Effect::Redraw{}}};
  }
  const auto& context = *worktree->context;
  const std::uint64_t id = take_request_id();
  auto request = git::remote::SyncRequest::pull(id, context.repository_path, std::move(worktree->root),
                                                context.generation.value(), context.head(), *remotes.upstream);
  if (!request) return report_sync_request_error(request.error());
  return queue_synchronization(std::move(*request));
}

// Accepts a message only for this worktree and the operation in the slot, and drops others with no
// effects. Started moves the slot from Queued to Running, Progress updates it, and Finished leaves
// Succeeded or Failed.
Effects App::apply_synchronization_result(SyncTaskEvent event) {
  using E = SyncTaskEvent;
  const auto operation = busy_operation(sync);
  if (auto* started = std::get_if<E::Started>(&event.value)) {
    // An idle slot yields no id, and an empty optional equals no number, so a late Started cannot
    // revive a finished operation.
    if (started->request.repository != worktree_path || operation != started->request.operation_id) return {};
    sync = {SyncSlot::Running{{git::remote::SyncProgress::Starting{}}, started->request.summary(),
                              started->cancellation_unavailable}};
    return {{Effect::Redraw{}}};
  }
  if (auto* progress = std::get_if<E::Progress>(&event.value)) {
    // Progress needs a Running slot. While the operation is still queued it is dropped.
    auto* running = std::get_if<SyncSlot::Running>(&sync.value);
    if (progress->worktree != worktree_path || running == nullptr ||
        running->summary.operation_id != progress->operation_id) {
      return {};
    }
    running->progress = std::move(progress->progress);
    return {{Effect::Redraw{}}};
  }
  auto& result = std::get<E::Finished>(event.value).result;
  // Success and failure both carry their request. The reference points into the result, so it is
  // used before the result is moved into the slot.
  const auto& request = std::visit([](const auto& r) -> const git::remote::SyncRequest& { return r.request; }, result);
  // The id may come from a queued or a running slot, so a finish without an earlier Started is
  // accepted too.
  if (request.repository != worktree_path || operation != request.operation_id) return {};
  view.quit_refusal.reset();
  view.status.reset();  // older than the result, which the status row shows now
  if (auto* success = std::get_if<git::remote::SyncSuccess>(&result)) {
    sync = {SyncSlot::Succeeded{std::move(*success)}};
    return refresh_repository();
  }
  auto& outcome = std::get<git::remote::SyncOutcome>(result);
  // Decided before the outcome is moved into the slot.
  const bool refresh = failure_refreshes(outcome);
  sync = {SyncSlot::Failed{std::move(outcome)}};
  // A new failure is shown from its top, not at the scroll position of an earlier one.
  view.failure_scroll = 0;
  if (refresh) return refresh_repository();
  return {{Effect::Redraw{}}};
}

}  // namespace ovix::app
