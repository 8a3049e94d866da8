#pragma once

// Process-wide signal handling of the terminal layer.
//
// While the terminal is taken, every signal that would end the process (SIGTERM, SIGHUP, SIGINT
// and SIGQUIT only when nothing waits for them; none the user set to ignored) and std::terminate
// end the live child process groups and restore the terminal with async-signal-safe calls only,
// then hand the signal on to the disposition that was there before. While the input is open,
// SIGWINCH and those four instead wake its wait through a self-pipe, so that the run ends as on a
// quit and can clean up what needs more than a signal handler may do (a fetch's temporary pack);
// SIGQUIT then dumps no core.

#include <termios.h>

#include <expected>
#include <string>
#include <string_view>

#include "platform/io_error.hpp"

namespace ovix::terminal::signal_guard {

// The longest leave sequence a restore plan holds.
inline constexpr size_t kMaxLeaveSequence = 256;

// What a dying process must undo on the terminal.
struct RestorePlan {
  int output_fd = -1;
  std::string_view leave_sequence;  // copied; at most kMaxLeaveSequence bytes
  int termios_fd = -1;
  const termios* saved = nullptr;  // copied; null when raw mode is off
};

// Replaces the plan. A plan with neither a leave sequence nor saved attributes disarms the guard.
void set_restore_plan(const RestorePlan& plan);

// Opens the self-pipe and routes SIGWINCH, SIGTERM, SIGHUP, SIGINT and SIGQUIT to it; returns its
// read end. Only one may be open at a time.
std::expected<int, platform::IoError> open_wake_pipe();
void close_wake_pipe();
// Empties the self-pipe after it woke a wait.
void drain_wake_pipe();
// Whether one or more SIGWINCH arrived since the last call.
bool take_resize();
// Whether a SIGTSTP arrived since the last call.
bool take_stop();
// Stops the whole process until SIGCONT; returns once it runs again. SIGSTOP, since a SIGTSTP
// raised in a process group without a job-control parent would be discarded.
void stop_process();
// SIGTERM, SIGHUP, SIGINT or SIGQUIT, the first that arrived while the wake pipe was open, else 0.
int termination_signal();

// "SIGTERM", "SIGHUP", ... or "signal N".
std::string signal_name(int sig);

}  // namespace ovix::terminal::signal_guard
