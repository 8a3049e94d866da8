#pragma once

// Independent pieces of one piece of work, run at the same time.

#include <functional>
#include <span>

namespace ovix::platform {

// Runs every task and returns once all have ended: all but the last on threads of their own, the
// last on the calling thread. A task whose thread cannot be started runs on the calling thread
// at once. What a task throws is thrown here once all have ended, the first task's first.
void run_side_by_side(std::span<const std::function<void()>> tasks);

}  // namespace ovix::platform
