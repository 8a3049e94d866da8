#include "platform/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/process_registry.hpp"

namespace ovix::platform {

namespace {

// Everything the child needs, prepared before fork: after fork only async-signal-safe calls are
// allowed, so nothing may allocate.
struct ChildPlan {
  const char* executable;
  char* const* argv;
  char* const* envp;
  int stdin_fd;
  int stdout_fd;
  int stderr_fd;
  int report_fd;  // close-on-exec; receives errno when anything before exec fails
  pid_t parent;
};

// What the child writes to the report pipe when a step before exec fails.
struct Report {
  int step;  // a SpawnError::Step
  int error;
};

[[noreturn]] void report_and_exit(int report_fd, int error, SpawnError::Step step = SpawnError::Step::Start) {
  Report report{static_cast<int>(step), error};
  ssize_t ignored = ::write(report_fd, &report, sizeof report);
  (void)ignored;
  ::_exit(127);
}

// Moves `fd` to a number of at least 4, so that placing the streams on 0-3 cannot overwrite it.
int lift(int fd, int report_fd) {
  if (fd >= 4) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 4);
  if (moved < 0) report_and_exit(report_fd, errno);
  return moved;
}

void close_from(int first) {
  if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  rlimit limit{};
  rlim_t top = (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) ? limit.rlim_cur : 65536;
  for (rlim_t fd = static_cast<rlim_t>(first); fd < top; ++fd) ::close(static_cast<int>(fd));
}

[[noreturn]] void exec_child(ChildPlan plan) {
  int report = plan.report_fd;
  // A session of its own: its own process group (the unit we kill) and no controlling terminal,
  // so Git can never prompt on the terminal ovix owns.
  if (::setsid() < 0) report_and_exit(report, errno, SpawnError::Step::Isolate);
  // Die with the thread that started us; if that already happened, the signal was missed.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_and_exit(report, errno, SpawnError::Step::Isolate);
  if (::getppid() != plan.parent) ::_exit(127);

  report = lift(report, report);
  int in = lift(plan.stdin_fd, report);
  int out = lift(plan.stdout_fd, report);
  int err = lift(plan.stderr_fd, report);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) report_and_exit(report, errno);
  if (::dup3(report, 3, O_CLOEXEC) < 0) report_and_exit(report, errno);
  report = 3;
  close_from(4);

  // Ignored signals would survive exec; caught ones are reset by it anyway.
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  sigset_t empty;
  ::sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);

  ::execve(plan.executable, plan.argv, plan.envp);
  report_and_exit(report, errno);
}

std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

SpawnError start_error(int error) { return SpawnError{SpawnError::Step::Start, IoError::from_errno(error)}; }

struct Pipe {
  Fd read;
  Fd write;
};

std::expected<Pipe, SpawnError> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(start_error(errno));
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

void set_nonblocking(const Fd& fd) {
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK);
}

ExitStatus status_from_wait(int status) {
  if (WIFEXITED(status)) return ExitStatus{WEXITSTATUS(status), 0};
  return ExitStatus{std::nullopt, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// execve reads C strings: a NUL byte inside one would silently cut it short.
bool holds_nul(const std::vector<std::string>& strings) {
  return std::any_of(strings.begin(), strings.end(),
                     [](const std::string& s) { return s.find('\0') != std::string::npos; });
}

}  // namespace

std::expected<ChildProcess, SpawnError> ChildProcess::spawn(const SpawnRequest& request) {
  if (request.executable.find('\0') != std::string::npos || holds_nul(request.argv) ||
      holds_nul(request.environment)) {
    return std::unexpected(SpawnError{SpawnError::Step::Start, IoError::other("an argument contains a NUL byte")});
  }
  std::vector<char*> argv = pointers(request.argv);
  std::vector<char*> envp = pointers(request.environment);

  Fd stdin_child;
  Fd stdin_parent;
  if (request.stdin_pipe) {
    auto p = make_pipe();
    if (!p) return std::unexpected(p.error());
    stdin_child = std::move(p->read);
    stdin_parent = std::move(p->write);
  } else {
    stdin_child = Fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!stdin_child) return std::unexpected(start_error(errno));
  }
  auto out = make_pipe();
  if (!out) return std::unexpected(out.error());
  auto err = make_pipe();
  if (!err) return std::unexpected(err.error());
  auto report = make_pipe();
  if (!report) return std::unexpected(report.error());

  ChildPlan plan{request.executable.c_str(), argv.data(), envp.data(), stdin_child.get(),
                 out->write.get(),           err->write.get(), report->write.get(), ::getpid()};

  // No handler of ours may run in the child between fork and exec: block everything around the
  // fork; the child clears its mask just before exec.
  sigset_t all;
  sigset_t saved;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &saved);
  pid_t pid = ::fork();
  if (pid == 0) exec_child(plan);
  int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (pid < 0) return std::unexpected(start_error(fork_error));

  ChildProcess child;
  child.pid_ = pid;
  child.reaped_ = false;
  register_process_group(pid);

  stdin_child.reset();
  out->write.reset();
  err->write.reset();
  report->write.reset();

  // End of file on the report pipe means exec succeeded (it closed the close-on-exec end).
  Report failure{};
  std::size_t got = 0;
  while (got < sizeof failure) {
    ssize_t n = ::read(report->read.get(), reinterpret_cast<char*>(&failure) + got, sizeof failure - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > 0) {
    (void)child.wait();  // the child has already exited or is about to
    if (got < sizeof failure) return std::unexpected(start_error(EIO));
    return std::unexpected(SpawnError{static_cast<SpawnError::Step>(failure.step), IoError::from_errno(failure.error)});
  }

  child.stdin_ = std::move(stdin_parent);
  child.stdout_ = std::move(out->read);
  child.stderr_ = std::move(err->read);
  set_nonblocking(child.stdin_);
  set_nonblocking(child.stdout_);
  set_nonblocking(child.stderr_);
  // A pidfd is only a wake-up aid; without one the caller polls try_wait.
  child.exit_fd_ = Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)),
      exit_fd_(std::move(other.exit_fd_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    finish();
    pid_ = std::exchange(other.pid_, -1);
    reaped_ = std::exchange(other.reaped_, true);
    stdin_ = std::move(other.stdin_);
    stdout_ = std::move(other.stdout_);
    stderr_ = std::move(other.stderr_);
    exit_fd_ = std::move(other.exit_fd_);
  }
  return *this;
}

ChildProcess::~ChildProcess() { finish(); }

void ChildProcess::finish() noexcept {
  if (reaped_) return;
  kill_group();
  (void)wait();
}

std::expected<std::optional<ExitStatus>, IoError> ChildProcess::try_wait() {
  if (reaped_) return std::unexpected(IoError::from_errno(ECHILD));
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    if (errno != EINTR) return std::unexpected(IoError::from_errno(errno));
  }
  if (info.si_pid == 0) return std::optional<ExitStatus>{};
  if (info.si_code == CLD_EXITED) return std::optional<ExitStatus>{ExitStatus{info.si_status, 0}};
  return std::optional<ExitStatus>{ExitStatus{std::nullopt, info.si_status}};
}

void ChildProcess::kill_group() noexcept {
  if (!reaped_ && pid_ > 0) ::killpg(pid_, SIGKILL);
}

std::expected<ExitStatus, IoError> ChildProcess::wait() {
  if (reaped_) return std::unexpected(IoError::from_errno(ECHILD));
  // Unregister first: once reaped, the group id could be reused by a stranger.
  unregister_process_group(pid_);
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  if (r < 0) return std::unexpected(IoError::from_errno(errno));
  return status_from_wait(status);
}

}  // namespace ovix::platform
