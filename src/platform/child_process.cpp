#include "platform/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/child_process_tree.hpp"
#include "platform/process_registry.hpp"

namespace ovix::platform {

namespace {

// The child runs on a stack of its own in our address space (no copy of the page tables, which
// would cost more the more memory this process holds) while the thread that started it waits.
// It may therefore only make system calls and write its report; everything it reads is prepared
// before, and sanitizer bookkeeping must not run on its stack.
#define OVIX_CHILD_SIDE __attribute__((no_sanitize_address, noinline))

constexpr std::size_t kChildStackSize = 64 * 1024;

// What the child leaves in our memory when a step before exec fails; exec succeeding leaves it
// untouched.
struct Report {
  int step = 0;   // a SpawnError::Step
  int error = 0;  // errno of the failed step, 0 when none failed
};

// Everything the child needs, prepared before it starts: it may not allocate.
struct ChildPlan {
  const char* executable;
  char* const* argv;
  char* const* envp;
  int stdin_fd;
  int stdout_fd;
  int stderr_fd;
  pid_t parent;
  volatile Report* report;
};

[[noreturn]] OVIX_CHILD_SIDE void report_and_exit(volatile Report* report, int error,
                                                  SpawnError::Step step = SpawnError::Step::Start) {
  report->step = static_cast<int>(step);
  report->error = error;
  ::_exit(127);
}

// Moves `fd` to a number of at least 3, so that placing the streams on 0-2 cannot overwrite it.
OVIX_CHILD_SIDE int lift(int fd, volatile Report* report) {
  if (fd >= 3) return fd;
  int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (moved < 0) report_and_exit(report, errno);
  return moved;
}

OVIX_CHILD_SIDE void close_from(int first) {
  if (::close_range(static_cast<unsigned>(first), ~0U, 0) == 0) return;
  rlimit limit{};
  rlim_t top = (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) ? limit.rlim_cur : 65536;
  for (rlim_t fd = static_cast<rlim_t>(first); fd < top; ++fd) ::close(static_cast<int>(fd));
}

OVIX_CHILD_SIDE int exec_child(void* arg) {
  const ChildPlan& plan = *static_cast<const ChildPlan*>(arg);
  volatile Report* report = plan.report;
  // A session of its own: its own process group (the unit we kill) and no controlling terminal,
  // so Git can never prompt on the terminal ovix owns.
  if (::setsid() < 0) report_and_exit(report, errno, SpawnError::Step::Isolate);
  // Die with the thread that started us; if that already happened, the signal was missed.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) report_and_exit(report, errno, SpawnError::Step::Isolate);
  if (::getppid() != plan.parent) ::_exit(127);

  int in = lift(plan.stdin_fd, report);
  int out = lift(plan.stdout_fd, report);
  int err = lift(plan.stderr_fd, report);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) report_and_exit(report, errno);
  close_from(3);

  // Ignored signals would survive exec; caught ones are reset by it anyway. Until the mask is
  // cleared no handler of ours can run here, where it would share our memory.
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
  sigset_t empty;
  ::sigemptyset(&empty);
  ::sigprocmask(SIG_SETMASK, &empty, nullptr);

  ::execve(plan.executable, plan.argv, plan.envp);
  report_and_exit(report, errno);
}

// Blocks or restores every signal of the calling thread, the library's internal ones included
// (the library's own mask call leaves those open).
void set_thread_mask(const sigset_t* mask, sigset_t* previous) {
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, mask, previous, NSIG / 8);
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

  volatile Report report{};
  ChildPlan plan{request.executable.c_str(), argv.data(),      envp.data(), stdin_child.get(),
                 out->write.get(),           err->write.get(), ::getpid(),  &report};

  void* stack = ::mmap(nullptr, kChildStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) return std::unexpected(start_error(errno));

  ChildProcess child;
  {
    // No handler of ours may run in the child before exec: block everything around the start;
    // the child clears its mask just before exec.
    sigset_t all;
    sigset_t saved;
    ::sigfillset(&all);
    auto starting = hold_for_start();
    set_thread_mask(&all, &saved);
    // CLONE_VFORK: we resume once the child has executed the program or exited.
    pid_t pid = ::clone(&exec_child, static_cast<char*>(stack) + kChildStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD,
                        &plan);
    int clone_error = errno;
    // The group is known before any signal can reach us again: a fatal one arriving between the
    // start and the registration would otherwise leave the group's processes running.
    if (pid >= 0) {
      enroll_run(pid);
      register_process_group(pid);
    }
    set_thread_mask(&saved, nullptr);
    ::munmap(stack, kChildStackSize);
    if (pid < 0) return std::unexpected(start_error(clone_error));
    child.pid_ = pid;
    child.reaped_ = false;
  }

  stdin_child.reset();
  out->write.reset();
  err->write.reset();

  if (report.error != 0) {
    (void)child.wait();  // the child has already exited
    return std::unexpected(SpawnError{static_cast<SpawnError::Step>(report.step), IoError::from_errno(report.error)});
  }

  child.stdin_ = std::move(stdin_parent);
  child.stdout_ = std::move(out->read);
  child.stderr_ = std::move(err->read);
  set_nonblocking(child.stdin_);
  set_nonblocking(child.stdout_);
  set_nonblocking(child.stderr_);
  // A pidfd is only a wake-up aid; without one the caller polls try_wait.
  child.exit_fd_ = Fd(static_cast<int>(::syscall(SYS_pidfd_open, child.pid_, 0)));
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

void ChildProcess::end_group(std::chrono::milliseconds grace,
                             const std::function<void(std::chrono::milliseconds)>& tend) noexcept {
  if (reaped_ || pid_ <= 0) return;
  ::killpg(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    auto exited = try_wait();
    if (!exited || *exited) return;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    // Short steps: without a pidfd the exit is only seen by asking again.
    const auto step = std::chrono::ceil<std::chrono::milliseconds>(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
    if (tend) {
      try {
        tend(step);
      } catch (...) {
        break;  // whatever the caller could not do, the group still ends
      }
    } else if (exit_fd_) {
      pollfd item{exit_fd_.get(), POLLIN, 0};
      ::poll(&item, 1, static_cast<int>(step.count()));
    } else {
      timespec pause{0, static_cast<long>(std::chrono::nanoseconds(step).count())};
      ::nanosleep(&pause, nullptr);
    }
  }
  ::killpg(pid_, SIGKILL);
}

std::expected<ExitStatus, IoError> ChildProcess::wait() {
  if (reaped_) return std::unexpected(IoError::from_errno(ECHILD));
  // Once the child has ended, nothing it started may outlive it: what is left of its group, and
  // whatever left the group, goes now. The child stays unreaped meanwhile, so its id still names
  // only its own group.
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  ::killpg(pid_, SIGKILL);
  collect_run(pid_);
  // Unregister first: once reaped, the group id could be reused by a stranger.
  unregister_process_group(pid_);
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  int wait_error = errno;
  reaped_ = true;
  withdraw_run(pid_);
  if (r < 0) return std::unexpected(IoError::from_errno(wait_error));
  return status_from_wait(status);
}

}  // namespace ovix::platform
