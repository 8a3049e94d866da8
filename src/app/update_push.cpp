// Where a push goes and how a failed synchronisation is tried again. The chooser offers the
// known destinations with the remote commit each push expects to replace; force-with-lease and
// the interactive retry never reuse the failed request: they rebuild it from the current remote
// list, upstream and HEAD, and refuse when anything it was planned on has changed.
#include <algorithm>
#include <string>
#include <utility>

#include "app/app.hpp"

namespace ovix::app {

namespace {

using git::remote::SyncKind;
using git::remote::SyncRequest;

constexpr std::string_view kDetachedPush = "Push requires a named local branch; detached HEAD is not pushed.";

// Ends an operation with a message: callers return its result directly, so nothing but a redraw is
// sent.
Effects refuse(ViewState& view, std::string text) {
  view.status = std::move(text);
  return {{Effect::Redraw{}}};
}

// The pointer leads into the list and is valid only until the list is replaced.
const git::remote::RemoteEntry* remote_named(const SharedRemoteList& list, std::string_view name) {
  const auto found = std::ranges::find(list.remotes, name, &git::remote::RemoteEntry::name);
  return found == list.remotes.end() ? nullptr : &*found;
}

std::string local_ref_of(std::string_view branch) { return "refs/heads/" + std::string(branch); }

// Turns the typed request error into its display text, so that the retry path has one error type
// to pass up.
std::expected<SyncRequest, std::string> built_or_text(std::expected<SyncRequest, git::remote::SyncRequestError> built) {
  if (!built) return std::unexpected(built.error().display());
  return std::move(*built);
}

// Whether the rebuilt request is aimed where the failed one was; object IDs, HEAD, paths and ids
// are the current state's and are not compared.
bool same_target(const SyncRequest& a, const SyncRequest& b) {
  // The expected object ID is left out here; validate_sync_retry compares it itself for
  // force-with-lease.
  return a.kind == b.kind && a.remote == b.remote && a.branch == b.branch && a.source_ref == b.source_ref &&
         a.remote_ref == b.remote_ref && a.set_upstream == b.set_upstream;
}

}  // namespace

// Opens the chooser only for a named branch with at least one remote. Nothing is planned yet:
// choose_push_destination checks the state again, since it can change while the chooser is open.
Effects App::open_push_destination_picker() {
  if (!can_synchronize()) return {{Effect::Redraw{}}};
  auto worktree = require_worktree();
  if (!worktree) return std::move(worktree.error());
  const auto branch = worktree->context->head().branch_name();
  if (!branch) return refuse(view, std::string(kDetachedPush));
  if (remotes.remotes.empty()) return refuse(view, "No Git remotes are configured.");
  auto candidates = push_destination_candidates(remotes, local_ref_of(*branch));
  // The full list and the visible one start out equal, with an empty filter and the first entry
  // selected.
  view.push_picker = PushDestinationPicker{candidates, candidates, {}, 0, false};
  view.status.reset();
  return {{Effect::Redraw{}}};
}

Effects App::choose_push_destination() {
  // Taking the picker out closes it before any check, so a refusal below also leaves it closed.
  const auto picker = std::exchange(view.push_picker, std::nullopt);
  if (!picker) return {};
  // A filter can leave no visible entry, so the index is checked before it is used.
  if (picker->selected >= picker->visible.size()) {
    return refuse(view, "No push destination matches the current filter.");
  }
  const PushDestination chosen = picker->visible[picker->selected];
  if (!can_synchronize()) return {{Effect::Redraw{}}};
  // The remote is looked up again by key in the current list, as the chooser's copy may be older
  // than the last reload of the remotes.
  const auto found = std::ranges::find(remotes.remotes, chosen.remote, &git::remote::RemoteEntry::key);
  if (found == remotes.remotes.end()) return refuse(view, "The selected remote is no longer available.");
  const git::remote::RemoteEntry entry = *found;
  auto worktree = require_worktree();
  if (!worktree) return std::move(worktree.error());
  const auto& context = *worktree->context;
  const auto branch = context.head().branch_name();
  if (!branch) return refuse(view, std::string(kDetachedPush));
  const std::string local_ref = local_ref_of(*branch);
  // The upstream is set only on a branch that has none and when the names match: from
  // refs/heads/topic, a push to refs/heads/topic sets it and one to refs/heads/other does not.
  const bool set_upstream = !remotes.upstream && chosen.destination_ref == local_ref;
  git::remote::PushTarget target{entry.name, chosen.destination_ref,
                                 expected_remote_oid(remotes, entry, chosen.destination_ref, local_ref), set_upstream};
  const std::uint64_t id = take_request_id();
  auto request = SyncRequest::push(id, context.repository_path, std::move(worktree->root), context.generation.value(),
                                   context.head(), std::move(target));
  if (!request) return report_sync_request_error(request.error());
  return queue_synchronization(std::move(*request));
}

// Prepares a forced push from the last failed one and asks for confirmation; no push is sent from
// here. It does nothing while a mutation runs, while another dialog is open or when no
// synchronisation has failed.
Effects App::request_force_with_lease() {
  const auto* failed = std::get_if<SyncSlot::Failed>(&sync.value);
  if (mutation.is_busy() || view.confirmation || failed == nullptr) return {};
  const auto* rejection = failed->outcome.failure_kind.rejection();
  // A failure that is no push rejection has no rejection object, so null and the other kinds of
  // rejection are refused alike.
  if (rejection == nullptr || rejection->kind() != git::PushRejection::Kind::NonFastForward) {
    return refuse(view, "Force-with-lease is offered only after a non-fast-forward push rejection.");
  }
  // Copied because `failed` points into sync, whose value is replaced when the state moves on.
  const SyncRequest failed_request = failed->outcome.request;
  // The rebuilt request repeats the failed kind, usually a plain push, with current state; the
  // step below turns it into a lease.
  auto rebuilt = validate_sync_retry(failed_request);
  if (!rebuilt) return refuse(view, std::move(rebuilt.error()));
  auto request = SyncRequest::force_with_lease(take_request_id(), *rebuilt);
  if (!request) {
    // A lease compares the remote ref with a known object ID. Without one there is nothing to
    // compare, so the user is told to fetch first.
    if (request.error().kind() == git::remote::SyncRequestError::Kind::MissingExpectedOid) {
      return refuse(view, "Force-with-lease requires a fetched remote object ID; fetch and review before retrying.");
    }
    return report_sync_request_error(request.error());
  }
  // The texts are copied out before the request is moved into pending_confirmation below, and they
  // come from that same request, so the dialog shows what would be pushed.
  const std::string remote = request->remote;
  const std::string source_ref = request->source_ref.value_or("");
  const std::string destination_ref = request->remote_ref.value_or("");
  const std::string expected_oid = request->expected_oid.value_or("");
  using Subject = git::mutation::ConfirmationSubject;
  view.confirmation =
      ConfirmationDialog{{},
                         {},
                         {"remote: " + remote, "ref: " + destination_ref, "expected remote OID: " + expected_oid},
                         Subject{Subject::ForceWithLease{remote, source_ref, destination_ref, expected_oid}},
                         0};
  // The finished request waits here, so confirming does not need to plan it a second time.
  pending_confirmation = {PendingConfirmation::Sync{std::move(*request)}};
  return {{Effect::Redraw{}}};
}

// Hands a failed synchronisation to Git in interactive mode, so that it can ask for credentials or
// a host key. Open dialogs and pickers block it, as does a running mutation.
Effects App::request_interactive_handoff() {
  const auto* failed = std::get_if<SyncSlot::Failed>(&sync.value);
  if (mutation.is_busy() || failed == nullptr || view.confirmation || view.remote_picker || view.push_picker) {
    return {};
  }
  using K = git::GitFailureKind::Kind;
  const K kind = failed->outcome.failure_kind.kind();
  // Other failures would not be helped by a prompt, so they are refused.
  if (kind != K::CredentialsRequired && kind != K::SshHostVerificationRequired) {
    return refuse(view,
                  "Interactive Git handoff is available only after a credential or SSH host-verification failure.");
  }
  const SyncRequest failed_request = failed->outcome.request;
  auto rebuilt = validate_sync_retry(failed_request);
  if (!rebuilt) return refuse(view, std::move(rebuilt.error()));
  // Replacing the slot destroys the failed outcome, so `failed` must not be used after this line.
  // The summary is taken while the rebuilt request is still whole; it is moved into the effect
  // last.
  sync = {SyncSlot::Queued{rebuilt->summary()}};
  if (const auto* context = repository.ready()) rebuilt->hold_back(context->held_back);
  return {{Effect::InteractiveSync{std::move(*rebuilt)}}, {Effect::Redraw{}}};
}

// Rebuilds a failed request from current state, in three stages: the same worktree and HEAD are
// required, the request is built anew by kind, and its target is compared with the old one. The
// error is a text ready for the status line.
std::expected<SyncRequest, std::string> App::validate_sync_retry(const SyncRequest& failed) {
  if (!can_synchronize()) {
    // A reason already in the status is passed on, as it says more than the general text below.
    if (view.status && !view.status->empty()) return std::unexpected(*view.status);
    return std::unexpected("Synchronization retry is unavailable for the current repository state.");
  }
  auto worktree = require_worktree();
  if (!worktree) return std::unexpected("Synchronization retry requires a current worktree.");
  const auto& context = *worktree->context;
  if (failed.repository != worktree_path || failed.worktree != worktree->root) {
    return std::unexpected("The failed synchronization belongs to a different repository worktree.");
  }
  // The same branch name is not enough: after a new commit a retry would push something other than
  // what failed.
  if (context.head() != failed.head) {
    return std::unexpected(
        "HEAD changed since the failed synchronization; start the operation again instead of retrying a stale "
        "interactive handoff.");
  }
  const std::uint64_t id = take_request_id();
  std::expected<SyncRequest, std::string> rebuilt;
  switch (failed.kind) {
    case SyncKind::Fetch: {
      const auto* entry = remote_named(remotes, failed.remote);
      if (entry == nullptr) {
        return std::unexpected("The failed fetch remote is no longer present; choose a current remote.");
      }
      rebuilt = built_or_text(SyncRequest::fetch(id, context.repository_path, worktree->root,
                                                 context.generation.value(), context.head(), entry->name));
      break;
    }
    case SyncKind::Pull:
      if (!remotes.upstream) {
        return std::unexpected("The current branch no longer has the failed pull's configured upstream.");
      }
      // This takes the upstream as it is now. If it moved from one branch to another since the
      // failure, the request still builds and same_target below refuses it.
      rebuilt = built_or_text(SyncRequest::pull(id, context.repository_path, worktree->root, context.generation.value(),
                                                context.head(), *remotes.upstream));
      break;
    case SyncKind::Push:
    case SyncKind::PushSetUpstream:
      rebuilt = rebuild_push_retry(*worktree, id, failed, failed.kind == SyncKind::PushSetUpstream);
      break;
    case SyncKind::ForceWithLease: {
      // A lease is first rebuilt as an ordinary push, which looks up the current expected object
      // ID, and is converted only if that ID is unchanged. A fetch that moved the remote ref from
      // A to B thus stops the retry instead of overwriting B.
      auto push = rebuild_push_retry(*worktree, id, failed, failed.set_upstream);
      if (!push) return push;
      if (push->expected_oid != failed.expected_oid) {
        return std::unexpected(
            "The expected remote object ID changed; fetch and review before reconsidering force-with-lease.");
      }
      rebuilt = built_or_text(SyncRequest::force_with_lease(id, *push));
      break;
    }
  }
  if (!rebuilt) return rebuilt;
  // The last gate for every kind: building succeeds with whatever is current, so only this
  // comparison shows that the target is still the old one.
  if (!same_target(*rebuilt, failed)) {
    return std::unexpected(
        "The current branch, upstream, or remote differs from the failed synchronization; start the operation "
        "again.");
  }
  return rebuilt;
}

// Builds the push again with the old destination but the current remote entry, HEAD and expected
// object ID. Shared by plain pushes, first pushes and leases.
std::expected<SyncRequest, std::string> App::rebuild_push_retry(const SyncWorktree& worktree,
                                                                std::uint64_t operation_id, const SyncRequest& failed,
                                                                bool set_upstream) {
  // The failed push was meant to set the upstream; if one exists by now, a retry would replace it.
  if (set_upstream && remotes.upstream) {
    return std::unexpected(
        "The current branch now has an upstream; start a new push instead of retrying the stale first push.");
  }
  if (!failed.remote_ref) return std::unexpected("The failed push has no destination ref.");
  const auto* entry = remote_named(remotes, failed.remote);
  if (entry == nullptr) return std::unexpected("The failed push remote is no longer present.");
  std::optional<std::string> local_ref;
  // A failed request without a branch leaves the local ref empty, and the lookup below is made
  // without it.
  if (failed.branch) local_ref = local_ref_of(*failed.branch);
  auto expected = expected_remote_oid(remotes, *entry, *failed.remote_ref, local_ref);
  const auto& context = *worktree.context;
  return built_or_text(SyncRequest::push(operation_id, context.repository_path, worktree.root,
                                         context.generation.value(), context.head(),
                                         {entry->name, *failed.remote_ref, std::move(expected), set_upstream}));
}

}  // namespace ovix::app
