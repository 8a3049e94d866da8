/*
 * Turns a planned request into the argument list of one Git command for the request's worktree.
 * Fetch and pull are built in the switch and share the held_back options, while the push kinds go
 * through push_arguments, which takes the left side of its refspec from push_source. Options go
 * before "--", so a remote beginning with a dash is not read as one.
 */
#include "git/remote/sync_arguments.hpp"

#include <string>
#include <vector>

namespace ovix::git::remote {

namespace {

using repository::HeadState;

std::unexpected<SyncRequestError> refuse(SyncRequestError::Value error) {
  return std::unexpected(SyncRequestError{std::move(error)});
}

// Dereferences source_ref without a check, relying on push_arguments having refused a request that
// lacks it.
std::string push_source(const SyncRequest& request) {
  if (request.set_upstream) return *request.source_ref;  // Git records the upstream of the branch ref
  if (const auto* branch = std::get_if<HeadState::Branch>(&request.head.value)) return branch->id;
  if (const auto* detached = std::get_if<HeadState::Detached>(&request.head.value)) return detached->id;
  return *request.source_ref;
}

std::expected<std::vector<std::string>, SyncRequestError> push_arguments(const SyncRequest& request) {
  if (!request.source_ref || !request.remote_ref) return refuse(SyncRequestError::MissingRef{});
  const bool lease = request.kind == SyncKind::ForceWithLease;
  if (lease && !request.expected_oid) return refuse(SyncRequestError::MissingExpectedOid{});
  std::vector<std::string> args{"push", "--porcelain"};
  // A lease made from a PushSetUpstream request has another kind but keeps the flag, so both are
  // tested.
  if (request.set_upstream || request.kind == SyncKind::PushSetUpstream) args.emplace_back("--set-upstream");
  if (lease) args.push_back("--force-with-lease=" + *request.remote_ref + ":" + *request.expected_oid);
  if (request.receive_pack) args.push_back("--receive-pack=" + *request.receive_pack);
  if (request.submodules_held_back) args.emplace_back("--recurse-submodules=no");
  args.emplace_back("--");
  args.push_back(request.remote);
  // Source id 1a2b and destination refs/heads/main give "1a2b:refs/heads/main".
  args.push_back(push_source(request) + ":" + *request.remote_ref);
  return args;
}

}  // namespace

std::expected<GitCommand, SyncRequestError> synchronization_arguments(const SyncRequest& request) {
  std::vector<std::string> args;
  // What a fetch or pull gives instead of what the repository holds back.
  const auto held_back = [&request](std::vector<std::string>& into) {
    if (request.upload_pack) into.push_back("--upload-pack=" + *request.upload_pack);
    if (request.submodules_held_back) into.emplace_back("--no-recurse-submodules");
  };
  switch (request.kind) {
    case SyncKind::Fetch:
      args = {"fetch", "--progress"};
      held_back(args);
      args.insert(args.end(), {"--", request.remote});
      break;
    case SyncKind::Pull:
      if (!request.remote_ref) return refuse(SyncRequestError::MissingRef{});
      // The command `true` as editor exits at once with success, so a merge message cannot leave
      // Git waiting for input. The -c option belongs to git itself and must precede the
      // subcommand.
      args = {"-c", "core.editor=true", "pull", "--no-edit"};
      held_back(args);
      args.insert(args.end(), {"--", request.remote, *request.remote_ref});
      break;
    case SyncKind::Push:
    case SyncKind::PushSetUpstream:
    case SyncKind::ForceWithLease: {
      auto push = push_arguments(request);
      if (!push) return std::unexpected(std::move(push.error()));
      args = std::move(*push);
      break;
    }
  }
  GitCommand command = GitCommand::make(request.worktree, std::move(args)).as(GitAccess::Synchronisation);
  command.allow_stderr_truncation = true;
  return command;
}

}  // namespace ovix::git::remote
