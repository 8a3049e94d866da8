#pragma once

// The process-wide set of live child process groups, so that shutdown can kill them all.
// ChildProcess registers its group when it starts and unregisters it just before reaping; a
// group id cannot be reused while its leader is unreaped, so killing a registered group never
// reaches a stranger.

#include <vector>

namespace ovix::platform {

void register_process_group(int pgid);
void unregister_process_group(int pgid);

// The registered group ids, in registration order.
std::vector<int> live_process_groups();

// SIGKILL to every registered group. The runs that own them notice the deaths and finish.
// Async-signal-safe: it reads a lock-free copy of the set, so signal handlers call it too.
void kill_all_process_groups() noexcept;

}  // namespace ovix::platform
