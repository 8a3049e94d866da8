#pragma once

// The process-wide set of live child process groups, so that shutdown can end them all.
// ChildProcess registers its group when it starts and unregisters it just before reaping; a
// group id cannot be reused while its leader is unreaped, so signalling a registered group never
// reaches a stranger.

#include <chrono>
#include <vector>

namespace ovix::platform {

// How long a group told to end (SIGTERM) has before it is killed (SIGKILL): Git removes its lock
// files and temporary files on SIGTERM, and loses them to SIGKILL. Shorter when ovix itself has
// crashed and should not linger.
inline constexpr std::chrono::milliseconds kEndGrace{1000};
inline constexpr std::chrono::milliseconds kCrashGrace{250};

void register_process_group(int pgid);
void unregister_process_group(int pgid);

// The registered group ids, in registration order.
std::vector<int> live_process_groups();

// Ends every registered group and every process this process adopted from a run (an orphan in a
// session other than ours, see child_process_tree.hpp) with its group: SIGTERM first, then
// SIGKILL to each whose process has not exited within `grace`. Returns as soon as all have
// exited, at once when there are none. The runs that own the groups notice the deaths and finish.
// Async-signal-safe: it reads a lock-free copy of the set and only makes system calls, so signal
// handlers call it too.
void end_all_process_groups(std::chrono::milliseconds grace) noexcept;

}  // namespace ovix::platform
