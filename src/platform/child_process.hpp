#pragma once

// A supervised child process. It stands for a job object: the child starts in a session and
// process group of its own before it executes anything, every descendant is killed with it (those
// that leave the group are found as orphans, see child_process_tree.hpp), and the group is
// registered so that shutdown can end every live group.

#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fd.hpp"
#include "platform/io_error.hpp"

namespace ovix::platform {

struct SpawnRequest {
  std::string executable;                // path passed to execve (see find_program)
  std::vector<std::string> argv;         // argv[0] first
  std::vector<std::string> environment;  // the complete environment, "NAME=VALUE" entries
  bool stdin_pipe = false;               // false: standard input is the null device
};

// Why a child could not be started.
struct SpawnError {
  enum class Step : unsigned char {
    Start,    // a string held a NUL byte, or pipes, the start, descriptor set-up or exec failed
    Isolate,  // the child could not get its own session or its parent-death signal
  };
  Step step = Step::Start;
  IoError error;
};

// How a child ended.
struct ExitStatus {
  std::optional<int> code;  // absent when a signal ended the child
  int signal = 0;           // the signal, when `code` is absent
};

// A started child. The child begins in a new session (its own process group, no controlling
// terminal), with default signal dispositions, an empty signal mask, no descriptors but its three
// standard streams, and SIGKILL on the death of the thread that started it.
//
// Reaping: try_wait never reaps, so the group id stays reserved (no pid reuse) until wait(); a
// ChildProcess dropped unreaped kills its group and reaps the child.
class ChildProcess {
 public:
  // Starts the child and returns once it has executed the program. A failure is returned with
  // the step that failed; a half-started child has ended and is reaped by then.
  static std::expected<ChildProcess, SpawnError> spawn(const SpawnRequest& request);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  int pid() const { return pid_; }
  // Parent ends of the pipes, non-blocking and close-on-exec. stdin_pipe is closed when the
  // request asked for the null device. Callers may close (reset) them at any time.
  Fd& stdin_pipe() { return stdin_; }
  Fd& stdout_pipe() { return stdout_; }
  Fd& stderr_pipe() { return stderr_; }
  // A descriptor that becomes readable when the child exits (a pidfd), or -1 when the kernel
  // offers none; poll it beside the pipes to notice the exit without a polling delay.
  int exit_fd() const { return exit_fd_.get(); }

  // The child's status when it has exited, without reaping it.
  std::expected<std::optional<ExitStatus>, IoError> try_wait();
  // SIGKILL to every process still in the child's group. Does nothing once reaped.
  void kill_group() noexcept;
  // Asks the group to end (SIGTERM), so that Git can remove its lock and temporary files, and
  // kills it (SIGKILL) unless the child has exited within `grace`. Returns once the child has
  // exited, at once when it already had; it stays unreaped. Does nothing once reaped. Meanwhile
  // `tend`, when given, is called with at most how long it may wait (for the child's exit, say)
  // instead of sleeping: a caller still reading the child's pipes keeps reading them, since a
  // child blocked on a full pipe or killed by a closed one cannot clean up.
  void end_group(std::chrono::milliseconds grace,
                 const std::function<void(std::chrono::milliseconds)>& tend = {}) noexcept;
  // Waits for the child to end, kills and reaps every descendant it left behind, then
  // unregisters the group and reaps the child.
  std::expected<ExitStatus, IoError> wait();

 private:
  ChildProcess() = default;
  void finish() noexcept;

  int pid_ = -1;
  bool reaped_ = true;
  Fd stdin_;
  Fd stdout_;
  Fd stderr_;
  Fd exit_fd_;
};

}  // namespace ovix::platform
