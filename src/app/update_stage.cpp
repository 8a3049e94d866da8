// The stage and discard commands: the Changes selection becomes a path request, the Preview's
// hunks an exact hunk request. Staging is queued at once; discarding always waits for a
// confirmation.
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/mutation_selection.hpp"
#include "app/request_checks.hpp"

namespace ovix::app {

namespace {

using git::mutation::MutationRequest;
using git::mutation::MutationRequestError;

// The multi-selection when it holds rows, else the row under the cursor.
std::vector<model::path_tree::TreeRow> changes_targets(const ChangesPane& pane) {
  // Marked rows replace the cursor row rather than add to it: with rows a and b marked and the
  // cursor on c, the targets are a and b.
  if (!pane.selection.selected.empty()) return {pane.selection.selected.begin(), pane.selection.selected.end()};
  if (pane.cursor) return {*pane.cursor};
  return {};
}

// The selected hunks in ascending order, else the hunk under the cursor.
std::vector<std::uint64_t> preview_hunks(const PreviewPane& pane) {
  if (!pane.selected_hunks.empty()) return {pane.selected_hunks.begin(), pane.selected_hunks.end()};
  if (pane.hunk_cursor) return {*pane.hunk_cursor};
  return {};
}

// The pointer refers into the pane's presentation, so it has to be used before that is replaced.
// Null means no diff has been prepared.
const git::diff::ExactDiff* prepared_diff(const PreviewPane& pane) {
  if (!pane.presentation || !pane.presentation->diff) return nullptr;
  return &pane.presentation->diff->diff;
}

}  // namespace

// The shared last step of staging and discarding. A valid request is queued at once when parked is
// false, and goes towards a confirmation when it is true. A request that could not be built
// becomes a message, and nothing is queued.
Effects App::planned_mutation(MutationRequest::Built built, bool parked) {
  if (built) {
    if (!parked) return queue_mutation(std::move(*built));
    // Some kinds have the identity of their paths read before going further, so they take this way
    // instead of opening the confirmation directly.
    if (git::mutation::confirms_path_identity(built->kind)) return read_path_identity(std::move(*built));
    return open_mutation_confirmation(std::move(*built));
  }
  using Kind = MutationRequestError::Kind;
  const Kind kind = built.error().kind();
  // In the Preview these two errors concern the shown diff itself and go through
  // report_mutation_refusal. The others, and the same errors from another pane, become a plain
  // status message.
  if (view.focused_pane == Pane::Preview && (kind == Kind::ReviewOnlyHunks || kind == Kind::MissingDiffIdentity)) {
    return report_mutation_refusal(mutation_error_text(built.error()));
  }
  view.status = mutation_error_text(built.error());
  return {{Effect::Redraw{}}};
}

Effects App::toggle_stage() {
  // A failed result still occupies the slot, so the key does nothing until the slot has been
  // cleared. A busy slot is answered with a message instead.
  if (std::holds_alternative<MutationSlot::Failed>(mutation.value)) return {};
  if (mutation.is_busy() || sync.is_busy()) {
    view.status = "A repository mutation is already queued or running.";
    return {{Effect::Redraw{}}};
  }
  const auto* context = repository.ready();
  if (context == nullptr) return {};
  if (view.focused_pane == Pane::Changes) {
    const auto targets = changes_targets(view.changes_pane);
    if (targets.empty()) return {};
    // The plan takes both the kind of change and the paths from the current status, which is how
    // one key can serve both directions.
    PathPlan plan = stage_plan(context->status_map, targets);
    // An empty plan ends here, before a request id is taken.
    if (plan.paths.empty()) return {};
    const std::uint64_t id = take_request_id();
    // Only the paths are moved out of the plan, so reading its kind in the same call does not
    // depend on argument order.
    return planned_mutation(MutationRequest::path_mutation(
                                id, context->repository_path, mutation_repository_path(*context), context->head(),
                                plan.kind, git::repository::OperationKind::Merge, std::move(plan.paths)),
                            false);
  }
  if (view.focused_pane != Pane::Preview) return {};
  const auto* diff = prepared_diff(view.preview_pane);
  if (diff == nullptr) return {};
  // May be empty when no hunk is marked or under the cursor. It is still passed on, and
  // planned_mutation turns any error the request reports into a message.
  const auto hunks = preview_hunks(view.preview_pane);
  const std::uint64_t id = take_request_id();
  return planned_mutation(
      MutationRequest::stage_or_unstage_hunks(context->repository_path, mutation_repository_path(*context),
                                              context->head(), *diff, hunks, id),
      false);
}

// A finished success does not stand in the way, but a failure, a queued or running change and a
// busy synchronisation do. An open confirmation also refuses, so a second discard cannot replace
// the one being asked about.
bool App::discard_may_open() const {
  const bool slot_free = std::holds_alternative<MutationSlot::Idle>(mutation.value) ||
                         std::holds_alternative<MutationSlot::Succeeded>(mutation.value);
  return slot_free && !sync.is_busy() && !view.confirmation;
}

Effects App::discard_selection() {
  if (!discard_may_open()) return {};
  if (view.focused_pane != Pane::Changes && view.focused_pane != Pane::Preview) return {};
  const auto* context = repository.ready();
  if (context == nullptr) return {};
  if (view.focused_pane == Pane::Changes) {
    const auto targets = changes_targets(view.changes_pane);
    if (targets.empty()) return {};
    // The plan holds either a refusal text or the paths. A refusal is shown in the status and
    // nothing is opened.
    auto plan = discard_plan(context->status_map, targets);
    if (const auto* refusal = std::get_if<std::string_view>(&plan)) {
      view.status = std::string(*refusal);
      return {{Effect::Redraw{}}};
    }
    auto& paths = std::get<PathPlan>(plan);
    if (paths.paths.empty()) return {};
    const std::uint64_t id = take_request_id();
    return planned_mutation(MutationRequest::path_mutation(
                                id, context->repository_path, mutation_repository_path(*context), context->head(),
                                paths.kind, git::repository::OperationKind::Merge, std::move(paths.paths)),
                            true);
  }
  const auto* diff = prepared_diff(view.preview_pane);
  if (diff == nullptr) return {};
  const auto hunks = preview_hunks(view.preview_pane);
  // Worked out from the diff's own paths against the current status and handed to the request
  // along with the hunks.
  const auto eligible = discard_eligible_paths(context->status_map, diff->request.paths);
  const std::uint64_t id = take_request_id();
  // The closing true sends the request towards a confirmation instead of the queue.
  return planned_mutation(MutationRequest::discard_hunks(context->repository_path, mutation_repository_path(*context),
                                                         context->head(), *diff, hunks, id, eligible),
                          true);
}

}  // namespace ovix::app
