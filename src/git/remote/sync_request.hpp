#pragma once

// One planned synchronisation (fetch, pull, push, force-with-lease): everything its execution
// needs, including the HEAD it was planned on, so that the executor never consults the
// application. The builders fill and validate it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "git/repository/discovery.hpp"

namespace ovix::git::remote {

// Push is 2 and PushSetUpstream 3: the push builder forms the kind as 2 plus the flag. Kinds 2 to
// 4 are the push kinds.
enum class SyncKind : std::uint8_t { Fetch = 0, Pull = 1, Push = 2, PushSetUpstream = 3, ForceWithLease = 4 };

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
