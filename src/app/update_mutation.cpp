// One repository change at a time: the guard every built request passes, the confirmation that
// parks a destructive one, the events of the mutation task, and a refusal an exact diff repairs.
#include <utility>

#include "app/app.hpp"

namespace ovix::app {

namespace {

// Drives a repository change through the `mutation` slot, which moves from Queued to Running and
// then to Succeeded or Failed. A request that needs its paths identified first is held by
// read_path_identity, resumed by path_identity_read, parked behind a dialog by
// open_mutation_confirmation and finally queued by confirm. The methods change state at once and
// return effects for the work itself. Answers from the background work count only if they name the
// current worktree.
constexpr std::string_view kMutationBusy = "A repository mutation is already queued or running.";

// The context a change of `kind` was made on, when the load after it may keep its location, HEAD
// and configuration: the change touched paths only, and no other load is on its way (one asked
// for after a pull, say, must read all of them again).
std::shared_ptr<const model::RepositoryContext> unmoved_context(const App& app, git::mutation::MutationKind kind) {
  // apply_mutation_result evaluates this as an argument, before refresh_repository is entered, so
  // repository_loading here speaks of an earlier load, not of the one about to start.
  const auto* ready = std::get_if<RepositoryContextState::Ready>(&app.repository.value);
  if (ready == nullptr || app.repository_loading || !git::mutation::changes_paths_only(kind)) return nullptr;
  return ready->context;
}

}  // namespace

// If the counter stands at 2^64-1, that id is returned, the increment wraps to 0 and the next id
// becomes 1, so a wrap never hands out 0.
std::uint64_t App::take_request_id() {
  const std::uint64_t id = next_request_id;
  ++next_request_id;
  if (next_request_id == 0) next_request_id = 1;
  return id;
}

Effects App::queue_mutation(git::mutation::MutationRequest request) {
  // A refused request is dropped, not kept for later. Confirmed requests come through here too, so
  // work that started while the dialog was open is still caught.
  if (mutation.is_busy() || sync.is_busy()) {
    view.status = std::string(kMutationBusy);
    return {{Effect::Redraw{}}};
  }
  view.status.reset();
  // An earlier synchronisation's success would stand before this change on the status row.
  if (std::holds_alternative<SyncSlot::Succeeded>(sync.value)) sync = {};
  view.changes_pane.selection.visual = false;
  view.preview_pane.visual = false;
  // The summary must be taken before the next line moves the request away.
  mutation = {MutationSlot::Queued{git::mutation::mutation_request_summary(request)}};
  return {{Effect::RunMutation{std::move(request)}}, {Effect::Redraw{}}};
}

Effects App::open_mutation_confirmation(git::mutation::MutationRequest request) {
  using Subject = git::mutation::ConfirmationSubject;
  // The dialog gets copies of what it shows, because the request itself moves into
  // pending_confirmation below. The two belong together, and confirm takes both at once.
  view.confirmation = ConfirmationDialog{request.paths, request.hunk_ids, request.labels,
                                         Subject{Subject::Mutation{request.kind, request.sub_kind}}, 0};
  pending_confirmation = {PendingConfirmation::Mutation{std::move(request)}};
  return {{Effect::Redraw{}}};
}

Effects App::read_path_identity(git::mutation::MutationRequest request) {
  // Copied out before the request is moved into awaiting_path_identity. A newer request replaces
  // the one held there, and the answer to the older read then fails the id check in
  // path_identity_read.
  Effect::ReadPathIdentity read{request.worktree_path, request.repository_path, request.paths, request.request_id};
  awaiting_path_identity = std::move(request);
  return {{std::move(read)}};
}

Effects App::path_identity_read(Action::PathIdentityRead result) {
  if (result.worktree != worktree_path || !awaiting_path_identity ||
      awaiting_path_identity->request_id != result.request_id) {
    return {};
  }
  git::mutation::MutationRequest request = std::move(*awaiting_path_identity);
  // Moving out of an optional leaves it engaged, so it is reset by hand. This comes before the
  // outcome check, so a failed read does not leave a request waiting either.
  awaiting_path_identity.reset();
  if (!result.outcome) {
    view.status = std::move(result.outcome.error().message);
    return {{Effect::Redraw{}}};
  }
  // Something may have opened or started while the identity was read.
  if (!discard_may_open()) return {};
  request.path_identity = std::move(*result.outcome);
  return open_mutation_confirmation(std::move(request));
}

Effects App::confirm() {
  // Both are emptied before anything is dispatched, so one confirmation cannot run twice and the
  // chosen handler starts with no dialog open.
  const std::optional<ConfirmationDialog> dialog = std::exchange(view.confirmation, std::nullopt);
  PendingConfirmation pending = std::exchange(pending_confirmation, {});
  using P = PendingConfirmation;
  if (std::holds_alternative<P::Trust>(pending.value)) return give_trust(dialog ? dialog->trust : std::nullopt);
  if (auto* parked = std::get_if<P::Mutation>(&pending.value)) return queue_mutation(std::move(parked->request));
  if (const auto* amend = std::get_if<P::AmendComposer>(&pending.value)) return open_commit_composer(amend->amend);
  if (auto* parked = std::get_if<P::Sync>(&pending.value)) return queue_synchronization(std::move(parked->request));
  return {};
}

Effects App::apply_mutation_result(git::mutation::MutationTaskEvent event) {
  using E = git::mutation::MutationTaskEvent;
  if (auto* started = std::get_if<E::Started>(&event.value)) {
    if (started->request.worktree_path != worktree_path) return {};
    mutation = {MutationSlot::Running{git::mutation::mutation_request_summary(started->request),
                                      git::mutation::MutationStage::VerifyingExactScope}};
    return {{Effect::Redraw{}}};
  }
  if (const auto* progress = std::get_if<E::Progress>(&event.value)) {
    auto* running = std::get_if<MutationSlot::Running>(&mutation.value);
    // Progress that arrives after the result finds the slot no longer Running and is ignored, as
    // is progress for another request id.
    if (progress->worktree != worktree_path || running == nullptr ||
        running->summary.request_id != progress->request_id) {
      return {};
    }
    running->stage = progress->stage;
    return {{Effect::Redraw{}}};
  }
  auto& result = std::get<E::Finished>(event.value).result;
  if (auto* success = std::get_if<git::mutation::MutationSuccess>(&result)) {
    if (success->worktree != worktree_path) return {};
    view.quit_refusal.reset();
    view.status.reset();  // older than the result, which the status row shows now
    // Only success drops the submitted message; the failure path below leaves it in place.
    if (success->kind == git::mutation::MutationKind::Commit) submitted_messages.commit.reset();
    if (success->kind == git::mutation::MutationKind::Amend) submitted_messages.amend.reset();
    const git::mutation::MutationKind kind = success->kind;
    mutation = {MutationSlot::Succeeded{std::move(*success)}};
    view.changes_pane.selection = {};
    auto& preview = view.preview_pane;
    preview.visual = false;
    preview.visual_anchor.reset();
    preview.selected_hunks.clear();
    return refresh_repository(unmoved_context(*this, kind), git::mutation::restores_from_head(kind));
  }
  auto& outcome = std::get<git::mutation::MutationOutcome>(result);
  if (outcome.worktree != worktree_path) return {};
  view.quit_refusal.reset();
  view.status.reset();
  // These three are copied out because the outcome is moved into the slot before they are used.
  const bool stale = outcome.failure_class == git::mutation::MutationFailureClass::StaleIdentityCheck;
  const bool may_have_changed = outcome.may_have_changed;
  const git::mutation::MutationKind kind = outcome.kind;
  mutation = {MutationSlot::Failed{std::move(outcome)}};
  view.failure_scroll = 0;
  // preview_plan reads this preference, so it is set before the refresh.
  if (stale) view.preview_pane.preferences.whitespace = config::WhitespaceMode::Exact;
  if (stale || may_have_changed) {
    return refresh_repository(unmoved_context(*this, kind), git::mutation::restores_from_head(kind));
  }
  return {{Effect::Redraw{}}};
}

Effects App::report_mutation_refusal(std::string message) {
  view.status = std::move(message);
  view.preview_pane.preferences.whitespace = config::WhitespaceMode::Exact;
  // request_preview appends to this list, and the whitespace mode must already be exact when it
  // builds its plan.
  Effects effects{{Effect::Redraw{}}};
  request_preview(effects);
  return effects;
}

}  // namespace ovix::app
