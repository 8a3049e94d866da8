#pragma once

// The block a synchronisation result prints as, shared by the running subcommands and
// `push-porcelain`.

#include "git/remote/sync_progress.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::probe {

// `progress=<status text>`.
void print_sync_progress(const git::remote::SyncProgress& progress);

// `result=success` with one `push_update=<flag char> <src>:<dst> <summary>` per update and
// `destination_url=` (or "-") for a push; or `result=failure` with `failure_kind=`, `message=`,
// `exit=`, `diagnostics_truncated=`, `local_state_may_have_changed=`, `outcome_uncertain=` and
// `diagnostics=`. Returns 0 for a success, 1 for a failure.
int print_sync_result(const git::remote::SyncResult& result);

}  // namespace ovix::probe
