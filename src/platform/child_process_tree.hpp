#pragma once

// The processes a started child leaves behind. A descendant that starts a session of its own (a
// daemon, say) leaves the child's process group, so killing the group misses it. This process is
// therefore a child subreaper: such orphans become its own children instead of init's, and when a
// run ends they are told apart from everyone else's children, killed and reaped.
//
// Which orphan belongs to which run: an adopted process in the run's group or in a session one of
// the run's processes created is the run's; any other adopted process in a session other than
// ours that started after the run's child is the run's once no other live run had started before
// it (start times from /proc, ticks of 10 ms, ties broken by the process id, which grows with
// every process made). Only processes found that
// way are reaped, each by its own id, so no other child's exit status is ever taken; a child
// started elsewhere in this process within our own session is never touched.

#include <shared_mutex>

namespace ovix::platform {

// Held from just before a child is started until it is enrolled, so that a concurrent collection
// cannot take the new child for an orphan. Makes this process a child subreaper on first use.
std::shared_lock<std::shared_mutex> hold_for_start();

// Records a started child that leads a run.
void enroll_run(int leader);

// For a leader that has exited and is not yet reaped, once its group has been sent SIGKILL: kills
// and reaps every process the run left behind (the rest of its group once adopted, and the
// orphans that escaped the group), with their descendants. Returns once none is left.
void collect_run(int leader) noexcept;

// Forgets a run once its leader has been reaped.
void withdraw_run(int leader) noexcept;

}  // namespace ovix::platform
