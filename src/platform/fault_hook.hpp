#pragma once

// Faults the end-to-end tests provoke in the real binary. Built only with OVIX_FAULT_HOOKS (the
// test build); otherwise these do nothing.

#include <string_view>

namespace ovix::platform {

// With OVIX_FAULT=ui-panic: throws, as a fault in the user-interface thread would, once the first
// frame is on the screen.
void fault_after_first_frame();

// With OVIX_FAULT=job-throw:KIND: throws "injected fault" inside the first background job of
// `kind` (discovery, history, details, files, refs, stashes, remotes, config, preview-save).
void fault_in_job(std::string_view kind);

// With OVIX_FAULT=diff-cache-poison: throws "injected fault" the first time, called by a diff job
// while it holds the diff cache lock, which breaks the lock for the rest of the run.
void fault_holding_diff_cache();

}  // namespace ovix::platform
