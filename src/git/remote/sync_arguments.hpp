#pragma once

// The one Git command line of each synchronisation kind. Nothing is guessed or joined into a
// shell string: each element reaches Git as one argument, and the remote and refs stand after
// "--".

#include <expected>

#include "git/command/git_command.hpp"
#include "git/remote/sync_request.hpp"
#include "git/remote/sync_request_error.hpp"

namespace ovix::git::remote {

// After `--no-optional-locks -C <worktree>`:
//   fetch:  fetch --progress [--upload-pack=<command>] [--no-recurse-submodules] -- <remote>
//   pull:   -c core.editor=true pull --no-edit [--upload-pack=<command>] [--no-recurse-submodules]
//           -- <remote> <remote_ref>
//   push:   push --porcelain [--set-upstream] [--force-with-lease=<remote_ref>:<oid>]
//           [--receive-pack=<command>] [--recurse-submodules=no] -- <remote> <source>:<remote_ref>
// The bracketed transport options come from a request that holds the repository's programs back.
// The push source is `source_ref` with set-upstream or an unborn HEAD, else the HEAD id the push
// was planned at, so a branch that moved since does not change what is sent. Standard error may
// be cut at its limit (long progress must not fail a synchronisation); standard output may not.
// A request without a ref its kind needs is MissingRef (MissingExpectedOid for the lease).
std::expected<GitCommand, SyncRequestError> synchronization_arguments(const SyncRequest& request);

}  // namespace ovix::git::remote
