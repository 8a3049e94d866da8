/*
 * Builds the plans for fetch, pull, push and forced push, checking names, refs and ids before any
 * field is filled. The helper planned sets what the first three share, and pull and push then add
 * the branch, its ref, the remote ref and the expected id. A forced push starts from an existing
 * push plan instead. hold_back works on a finished plan, since it looks up commands by the plan's
 * remote.
 */
#include "git/remote/sync_request.hpp"

#include <algorithm>
#include <utility>

#include "git/record_fields.hpp"

namespace ovix::git::remote {

namespace {

using repository::HeadState;

// A NUL would cut the argument short when it is passed to a process as a C string. A leading dash
// is accepted, since the remote stands after "--" on the command line.
bool valid_name(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }

// Asks for the full form: "refs/heads/main" passes, the short "main" does not.
bool valid_full_ref(std::string_view ref) {
  return ref.starts_with("refs/") && ref.find('\0') == std::string_view::npos;
}

std::unexpected<SyncRequestError> refuse(SyncRequestError::Value error) {
  return std::unexpected(SyncRequestError{std::move(error)});
}

// The branch a pull or push works on: the name of an attached HEAD, born or not.
std::optional<std::string> branch_of(const HeadState& head) {
  if (const auto* branch = std::get_if<HeadState::Branch>(&head.value)) return branch->name;
  if (const auto* unborn = std::get_if<HeadState::Unborn>(&head.value)) return unborn->name;
  return std::nullopt;
}

// Fields not named here keep their defaults, so a fetch has no branch, refs or expected id, and
// set_upstream is false.
SyncRequest planned(std::uint64_t operation_id, std::filesystem::path repository, std::filesystem::path worktree,
                    std::uint64_t generation, const HeadState& head, std::string remote, SyncKind kind) {
  SyncRequest request;
  request.repository = std::move(repository);
  request.worktree = std::move(worktree);
  request.remote = std::move(remote);
  request.head = head;
  request.operation_id = operation_id;
  request.generation = generation;
  request.kind = kind;
  return request;
}

}  // namespace

std::expected<SyncRequest, SyncRequestError> SyncRequest::fetch(std::uint64_t operation_id,
                                                                std::filesystem::path repository,
                                                                std::filesystem::path worktree,
                                                                std::uint64_t generation, const HeadState& head,
                                                                std::string remote) {
  if (!valid_name(remote)) return refuse(SyncRequestError::InvalidName{SyncField::Remote});
  return planned(operation_id, std::move(repository), std::move(worktree), generation, head, std::move(remote),
                 SyncKind::Fetch);
}

std::expected<SyncRequest, SyncRequestError> SyncRequest::pull(std::uint64_t operation_id,
                                                               std::filesystem::path repository,
                                                               std::filesystem::path worktree, std::uint64_t generation,
                                                               const HeadState& head,
                                                               const ConfiguredUpstream& upstream) {
  auto branch = branch_of(head);
  if (!branch) return refuse(SyncRequestError::DetachedHead{});
  if (!valid_name(upstream.remote)) return refuse(SyncRequestError::InvalidName{SyncField::UpstreamRemote});
  if (!valid_full_ref(upstream.merge_ref)) return refuse(SyncRequestError::InvalidRef{SyncField::UpstreamMergeRef});
  SyncRequest request = planned(operation_id, std::move(repository), std::move(worktree), generation, head,
                                upstream.remote, SyncKind::Pull);
  // Reads the branch before the next line moves it away; main becomes refs/heads/main.
  request.source_ref = "refs/heads/" + *branch;
  request.branch = std::move(branch);
  request.remote_ref = upstream.merge_ref;
  request.expected_oid = upstream.tracking_oid;
  return request;
}

std::expected<SyncRequest, SyncRequestError> SyncRequest::push(std::uint64_t operation_id,
                                                               std::filesystem::path repository,
                                                               std::filesystem::path worktree, std::uint64_t generation,
                                                               const HeadState& head, PushTarget target) {
  auto branch = branch_of(head);
  if (!branch) return refuse(SyncRequestError::DetachedHead{});
  if (!valid_name(target.remote)) return refuse(SyncRequestError::InvalidName{SyncField::Remote});
  if (!valid_full_ref(target.destination_ref)) {
    return refuse(SyncRequestError::InvalidRef{SyncField::RemoteDestinationRef});
  }
  // A missing id is accepted for a plain push, but force_with_lease later refuses a plan without
  // one.
  if (target.expected_oid && !is_object_id(*target.expected_oid)) {
    return refuse(SyncRequestError::ExpectedOidNotHexadecimal{});
  }
  // Push is 2 and PushSetUpstream 3.
  const auto kind = static_cast<SyncKind>(static_cast<std::uint8_t>(SyncKind::Push) + (target.set_upstream ? 1 : 0));
  // Moves only the remote out of target; its other members are still read below.
  SyncRequest request = planned(operation_id, std::move(repository), std::move(worktree), generation, head,
                                std::move(target.remote), kind);
  request.source_ref = "refs/heads/" + *branch;
  request.branch = std::move(branch);
  request.remote_ref = std::move(target.destination_ref);
  request.expected_oid = std::move(target.expected_oid);
  request.set_upstream = target.set_upstream;
  return request;
}

std::expected<SyncRequest, SyncRequestError> SyncRequest::force_with_lease(std::uint64_t operation_id,
                                                                           const SyncRequest& failed) {
  // Only the two plain push kinds qualify, so a lease cannot be built from another lease, a fetch
  // or a pull.
  if (failed.kind != SyncKind::Push && failed.kind != SyncKind::PushSetUpstream) {
    return refuse(SyncRequestError::ForceWithLeaseUnavailable{});
  }
  // The lease names the id the remote ref must still have, so without one there is nothing to
  // compare against.
  if (!failed.expected_oid) return refuse(SyncRequestError::MissingExpectedOid{});
  if (!is_object_id(*failed.expected_oid)) return refuse(SyncRequestError::ExpectedOidNotHexadecimal{});
  // The copy also carries set_upstream and the held-back fields, so the second push uses the same
  // transport commands and still records the upstream if the first was to.
  SyncRequest request = failed;
  request.operation_id = operation_id;
  request.kind = SyncKind::ForceWithLease;
  return request;
}

// Needs remote to be set already. Each held-back field is assigned on every call, so a later
// record replaces the earlier one entirely.
void SyncRequest::hold_back(const repository::HeldBack& held) {
  ext_held_back = std::ranges::any_of(held.sync_overrides, [](const ConfigOverride& item) {
    return item.key == "protocol.ext.allow" && item.value == "never";
  });
  const auto command = [&](std::string_view variable) -> std::optional<std::string> {
    // For remote origin and "uploadpack" the key is "remote.origin.uploadpack". It must match a
    // stored key exactly, and the first match wins; no match leaves the command empty.
    const std::string key = "remote." + remote + "." + std::string(variable);
    const auto found = std::ranges::find(held.transport_commands, key, &ConfigOverride::key);
    if (found == held.transport_commands.end()) return std::nullopt;
    return found->value;
  };
  upload_pack = command("uploadpack");
  receive_pack = command("receivepack");
  submodules_held_back = held.holds_submodule_transports();
}

// The values follow SyncSummary's member order. branch and expected_oid share a type, so swapping
// them would still compile.
SyncSummary SyncRequest::summary() const { return SyncSummary{remote, branch, expected_oid, operation_id, kind}; }

}  // namespace ovix::git::remote
