#pragma once

// A child that takes part in the terminal session: it stays in this process's group (the
// terminal's foreground group), reads the terminal as its standard input and may prompt on it.
// Only the interactive hand-off starts one; every other child is supervised in a group of its own
// (child_process.hpp). It is never killed by group, since its group is ours.

#include <signal.h>

#include <expected>
#include <string>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/fd.hpp"
#include "platform/io_error.hpp"

namespace ovix::platform {

struct ForegroundRequest {
  std::string executable;                // path passed to execve (see find_program)
  std::vector<std::string> argv;         // argv[0] first
  std::vector<std::string> environment;  // the complete environment, "NAME=VALUE" entries
  bool stdout_pipe = false;              // false: standard output inherited
  bool stderr_pipe = true;               // false: standard error inherited
};

class ForegroundChild {
 public:
  // Starts the child with default signal dispositions and an empty signal mask; standard input
  // inherited, standard error and standard output each a pipe when asked.
  static std::expected<ForegroundChild, IoError> spawn(const ForegroundRequest& request);

  ForegroundChild(ForegroundChild&& other) noexcept;
  ForegroundChild& operator=(ForegroundChild&&) = delete;
  ForegroundChild(const ForegroundChild&) = delete;
  ForegroundChild& operator=(const ForegroundChild&) = delete;
  // A child dropped unreaped is killed and reaped.
  ~ForegroundChild();

  int pid() const { return pid_; }
  // Parent ends of the pipes (blocking, close-on-exec); taken by the readers.
  Fd& stdout_pipe() { return stdout_; }
  Fd& stderr_pipe() { return stderr_; }

  // Waits for the child to end (interruptions by a signal are retried) and reaps it.
  std::expected<ExitStatus, IoError> wait();
  // SIGKILL to the child alone.
  void kill() noexcept;

 private:
  ForegroundChild() = default;

  int pid_ = -1;
  bool reaped_ = true;
  Fd stdout_;
  Fd stderr_;
};

// While it lives, SIGINT and SIGQUIT reach a handler that does nothing, so that the interrupt or
// quit key typed at a foreground child's prompt ends that child and not this process. A handler (not
// SIG_IGN) keeps the child's default dispositions across exec. The previous dispositions come back
// on destruction.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

}  // namespace ovix::platform
