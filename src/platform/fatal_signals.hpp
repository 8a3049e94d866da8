#pragma once

// The signals that end the process, and the handler that ends every live child process group
// before it. SIGKILL cannot be caught: a process killed by it leaves its children to their
// death signal, which reaches only the direct child.

#include <signal.h>

namespace ovix::platform {

// Whether the default action of `sig` ends the process (SIGKILL aside): SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, the faults, SIGPIPE, the timers, SIGUSR1/2, SIGIO, SIGPWR, SIGSTKFLT, the real-time
// signals, ...
bool ends_process_by_default(int sig);

// A fault of the program itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS): it
// ends the process even when set to ignored, so it is always handled.
bool is_fault_signal(int sig);

// Whether `sig` delivered under `disposition` ends the process: the default action ends it, or
// the handler is the one installed below (which ends the groups first).
bool ends_process(int sig, const struct sigaction& disposition);

// For every signal that ends the process by default and is not set to ignored: the handler ends
// every registered process group (end_all_process_groups, with the shorter grace after a fault),
// then ends the process as the signal would have. Installed once at the start of a program that
// runs children; handlers installed later (the terminal's) hand such signals on to it.
void kill_process_groups_on_fatal_signals();

}  // namespace ovix::platform
