#pragma once

// Reads Git's `push --porcelain` output strictly: a rejected update is never taken for success,
// a line that cannot be read makes the whole output malformed, and an unsuccessful exit without
// a rejection is uncertain rather than a plain failure.

#include <cstdint>
#include <string_view>

#include "git/remote/sync_request.hpp"
#include "git/remote/sync_result.hpp"

namespace ovix::git::remote {

struct PushOutput {
  std::string_view stdout_bytes;
  std::string_view stderr_bytes;  // carried into a failure as its diagnostics
  std::int32_t exit_code = 0;
  bool stderr_truncated = false;
};

// A SyncSuccess with the PushReport when Git exited with 0 and rejected nothing; otherwise an
// outcome (RejectedPush, InvalidData for malformed output, UncertainOutcome) with the exit code
// and standard error.
SyncResult parse_push_porcelain(const SyncRequest& request, const PushOutput& output);

}  // namespace ovix::git::remote
