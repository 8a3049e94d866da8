#pragma once

// One planned synchronisation (fetch, pull, push, force-with-lease): everything its execution
// needs, including the HEAD it was planned on, so that the executor never consults the
// application. The builders fill and validate it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <vector>

#include "git/command/git_settings.hpp"
#include "git/remote/configured_upstream.hpp"
#include "git/remote/sync_request_error.hpp"
#include "git/repository/discovery.hpp"
#include "git/repository/held_back.hpp"

namespace ovix::git::remote {

// Push is 2 and PushSetUpstream 3: the push builder forms the kind as 2 plus the flag. Kinds 2 to
// 4 are the push kinds.
enum class SyncKind : std::uint8_t { Fetch = 0, Pull = 1, Push = 2, PushSetUpstream = 3, ForceWithLease = 4 };

struct PushTarget;
struct SyncSummary;

// The builders validate and copy only; they never run Git or read the repository. Each reports
// the first failed check and builds nothing.
struct SyncRequest {
  std::filesystem::path repository;  // of the repository context the request was planned on
  std::filesystem::path worktree;    // every Git command runs with -C this path
  std::string remote;
  std::optional<std::string> branch;        // pull and push kinds: the current local branch
  std::optional<std::string> source_ref;    // pull and push kinds: "refs/heads/" and the branch
  std::optional<std::string> remote_ref;    // push: the destination; pull: the upstream merge ref
  std::optional<std::string> expected_oid;  // push: the remote object id it replaces; pull: the tracking id
  repository::HeadState head;               // as planned
  std::uint64_t operation_id = 0;
  std::uint64_t generation = 0;  // of the repository context the request was planned on
  bool set_upstream = false;
  SyncKind kind = SyncKind::Fetch;
  // While the repository's transport programs are held back (set when the request is queued): the
  // upload-pack or receive-pack command given on Git's command line instead of the remote's (Git
  // keeps the first value it reads of these, so its environment cannot replace them), and whether
  // the exchange stays out of the submodules. The runner adds the rest (no `ext` transport).
  std::optional<std::string> upload_pack{};
  std::optional<std::string> receive_pack{};
  bool submodules_held_back = false;
  // Whether the `ext` transport is held back, so that Git's refusal of it is told as such.
  bool ext_held_back = false;

  // Fills the fields above from what an untrusted repository holds back; an empty record clears them.
  void hold_back(const repository::HeldBack& held);

  // Any HEAD, detached and unborn included; the remote must be a name.
  static std::expected<SyncRequest, SyncRequestError> fetch(std::uint64_t operation_id,
                                                            std::filesystem::path repository,
                                                            std::filesystem::path worktree, std::uint64_t generation,
                                                            const repository::HeadState& head, std::string remote);
  // The current branch from its configured upstream; the tracking id is copied as it is.
  static std::expected<SyncRequest, SyncRequestError> pull(std::uint64_t operation_id, std::filesystem::path repository,
                                                           std::filesystem::path worktree, std::uint64_t generation,
                                                           const repository::HeadState& head,
                                                           const ConfiguredUpstream& upstream);
  // The current branch to the chosen destination; Push, or PushSetUpstream with the flag.
  static std::expected<SyncRequest, SyncRequestError> push(std::uint64_t operation_id, std::filesystem::path repository,
                                                           std::filesystem::path worktree, std::uint64_t generation,
                                                           const repository::HeadState& head, PushTarget target);
  // The rejected push again with an explicit lease: everything of its plan (HEAD and generation
  // included, so a HEAD that moved since is refused) under the new operation id.
  static std::expected<SyncRequest, SyncRequestError> force_with_lease(std::uint64_t operation_id,
                                                                       const SyncRequest& failed);

  SyncSummary summary() const;

  friend bool operator==(const SyncRequest&, const SyncRequest&) = default;
};

// The destination of a push, as the application chose it.
struct PushTarget {
  std::string remote;
  std::string destination_ref;
  std::optional<std::string> expected_oid;
  bool set_upstream = false;

  friend bool operator==(const PushTarget&, const PushTarget&) = default;
};

// What the synchronisation slot keeps of a queued or running request.
struct SyncSummary {
  std::string remote;
  std::optional<std::string> branch;
  std::optional<std::string> expected_oid;
  std::uint64_t operation_id = 0;
  SyncKind kind = SyncKind::Fetch;

  friend bool operator==(const SyncSummary&, const SyncSummary&) = default;
};

}  // namespace ovix::git::remote
