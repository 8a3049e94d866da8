/*
 * Starts a child in this process's own process group, with optional pipes for its output, and owns
 * it until it is reaped. A successful wait sets reaped_, after which kill does nothing and another
 * wait is refused; the destructor kills and waits for a child not yet reaped. InterruptScope
 * separately replaces this process's SIGINT and SIGQUIT handling and restores it at the end of its
 * scope.
 */
#include "platform/foreground_child.hpp"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <utility>

extern char** environ;

namespace ovix::platform {
namespace {

// An empty handler differs from SIG_IGN: exec resets a caught signal to its default action but
// leaves an ignored one ignored.
void ignore_signal(int) {}

// C strings end at the first NUL, so the child would silently receive a shortened value.
bool has_nul(const std::string& s) { return s.find('\0') != std::string::npos; }

// The pointers lead into `strings`, which must stay alive and unchanged while they are used; the
// closing null marks the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::expected<ForegroundChild, IoError> ForegroundChild::spawn(const ForegroundRequest& request) {
  if (has_nul(request.executable)) return std::unexpected(IoError::other("a program path held a NUL byte"));
  for (const auto& s : request.argv) {
    if (has_nul(s)) return std::unexpected(IoError::other("an argument held a NUL byte"));
  }
  for (const auto& s : request.environment) {
    if (has_nul(s)) return std::unexpected(IoError::other("an environment entry held a NUL byte"));
  }
  Fd err_read;
  // The write ends close when spawn returns. Kept open here, they would stop the reader from ever
  // seeing end of file.
  Fd err_write;
  if (request.stderr_pipe) {
    int err_pipe[2];
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return std::unexpected(IoError::os("create pipe", errno));
    err_read.reset(err_pipe[0]);
    err_write.reset(err_pipe[1]);
  }
  Fd out_read;
  Fd out_write;
  if (request.stdout_pipe) {
    int out_pipe[2];
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::unexpected(IoError::os("create pipe", errno));
    out_read.reset(out_pipe[0]);
    out_write.reset(out_pipe[1]);
  }

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  // The duplicate does not inherit O_CLOEXEC, so it survives the exec while the pipe's original
  // descriptors close.
  if (request.stderr_pipe) posix_spawn_file_actions_adddup2(&files, err_write.get(), STDERR_FILENO);
  if (request.stdout_pipe) posix_spawn_file_actions_adddup2(&files, out_write.get(), STDOUT_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  // Ignored signals and the signal mask outlive an exec, so both are reset for the child.
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env = request.environment;
  auto argv_pointers = pointers(argv);
  auto env_pointers = pointers(env);
  pid_t pid = -1;
  const int failed =
      ::posix_spawn(&pid, request.executable.c_str(), &files, &attr, argv_pointers.data(), env_pointers.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawn returns the error number itself instead of setting errno.
  if (failed != 0) return std::unexpected(IoError::from_errno(failed));

  ForegroundChild child;
  child.pid_ = pid;
  child.reaped_ = false;
  child.stderr_ = std::move(err_read);
  child.stdout_ = std::move(out_read);
  return child;
}

// The moved-from object counts as reaped, so its destructor leaves the child alone.
ForegroundChild::ForegroundChild(ForegroundChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)) {}

ForegroundChild::~ForegroundChild() {
  if (reaped_) return;
  kill();
  (void)wait();
}

std::expected<ExitStatus, IoError> ForegroundChild::wait() {
  if (reaped_) return std::unexpected(IoError::other("the child was already reaped"));
  int status = 0;
  for (;;) {
    const pid_t got = ::waitpid(pid_, &status, 0);
    if (got == pid_) break;
    if (got < 0 && errno == EINTR) continue;
    return std::unexpected(IoError::os("wait for child", errno));
  }
  reaped_ = true;
  if (WIFEXITED(status)) return ExitStatus{WEXITSTATUS(status), 0};
  // A child that exits with 3 gives {3, 0}; one ended by SIGKILL gives no code and signal 9.
  return ExitStatus{std::nullopt, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

void ForegroundChild::kill() noexcept {
  // An unreaped child's id cannot be reused, and the check on pid_ matters because kill with -1
  // would signal every process it may reach.
  if (!reaped_ && pid_ > 0) ::kill(pid_, SIGKILL);
}

InterruptScope::InterruptScope() {
  struct sigaction quiet {};
  quiet.sa_handler = ignore_signal;
  sigemptyset(&quiet.sa_mask);
  ::sigaction(SIGINT, &quiet, &old_int_);
  ::sigaction(SIGQUIT, &quiet, &old_quit_);
}

InterruptScope::~InterruptScope() {
  ::sigaction(SIGINT, &old_int_, nullptr);
  ::sigaction(SIGQUIT, &old_quit_, nullptr);
}

}  // namespace ovix::platform
