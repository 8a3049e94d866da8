#include "terminal/signal_guard.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/fatal_signals.hpp"
#include "platform/process_registry.hpp"
#include "platform/terminal_writer.hpp"

namespace ovix::terminal::signal_guard {

namespace {

// Runs the current plan once, if one is armed. Async-signal-safe.
void restore_terminal_now();

// A plan in a form the handler can read without allocating.
struct Plan {
  int output_fd = -1;
  std::array<char, kMaxLeaveSequence> leave{};
  size_t leave_len = 0;
  int termios_fd = -1;
  bool restore_termios = false;
  termios saved{};
};

// Two slots: the handler reads the active one while the next is being filled.
Plan g_plans[2];
std::atomic<int> g_active{0};
std::atomic<bool> g_armed{false};

std::atomic<int> g_wake_write{-1};
int g_wake_read = -1;
std::atomic<bool> g_resize{false};
std::atomic<bool> g_stop{false};
std::atomic<int> g_termination{0};

struct Disposition {
  bool installed = false;
  struct sigaction previous {};
};
Disposition g_dispositions[NSIG];

std::terminate_handler g_previous_terminate = nullptr;
bool g_terminate_installed = false;

bool is_termination(int sig) { return sig == SIGTERM || sig == SIGHUP || sig == SIGINT || sig == SIGQUIT; }

void wake() {
  int fd = g_wake_write.load();
  if (fd < 0) return;
  char byte = 1;
  ssize_t put = ::write(fd, &byte, 1);  // a full pipe already holds a wake-up
  (void)put;
}

extern "C" void on_signal(int sig) {
  int saved_errno = errno;
  if (sig == SIGWINCH) {
    g_resize.store(true);
    wake();
  } else if (sig == SIGTSTP) {
    g_stop.store(true);
    wake();
  } else if (is_termination(sig) && g_wake_write.load() >= 0) {
    int none = 0;
    g_termination.compare_exchange_strong(none, sig);
    wake();
  } else {
    // Leaving: the children go first, then the terminal is given back.
    platform::end_all_process_groups(platform::is_fault_signal(sig) ? platform::kCrashGrace : platform::kEndGrace);
    restore_terminal_now();
    // The signal is blocked while this handler runs: raised again under the earlier disposition,
    // it is delivered as soon as the handler returns.
    ::sigaction(sig, &g_dispositions[sig].previous, nullptr);
    g_dispositions[sig].installed = false;
    ::raise(sig);
  }
  errno = saved_errno;
}

void on_terminate() {
  platform::end_all_process_groups(platform::kCrashGrace);
  restore_terminal_now();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

// Which signals the guard takes: a fault and SIGWINCH always (a fault ends the process even when
// ignored); SIGTERM, SIGHUP, SIGINT and SIGQUIT unless ignored (they may only wake the input); any
// other signal only where it would end the process. A signal the user chose to ignore (nohup, a shell's job control,
// resource limits) does not end the process, so the terminal must stay taken; one with a handler of someone else's (a
// profiler's timer, say) is theirs.
bool should_take(int sig, const struct sigaction& current) {
  if (platform::is_fault_signal(sig) || sig == SIGWINCH) return true;
  if (sig == SIGTSTP) return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
  if (is_termination(sig)) return (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN;
  return platform::ends_process(sig, current);
}

void install(int sig) {
  Disposition& d = g_dispositions[sig];
  if (d.installed) return;
  struct sigaction current {};
  if (::sigaction(sig, nullptr, &current) != 0) return;
  if (!should_take(sig, current)) return;
  struct sigaction ours {};
  ours.sa_handler = &on_signal;
  ::sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESTART | SA_ONSTACK;
  if (::sigaction(sig, &ours, &d.previous) == 0) d.installed = true;
}

void uninstall(int sig) {
  Disposition& d = g_dispositions[sig];
  if (!d.installed) return;
  ::sigaction(sig, &d.previous, nullptr);
  d.installed = false;
}

void want(int sig, bool wanted) {
  if (wanted) {
    install(sig);
  } else {
    uninstall(sig);
  }
}

// Installs exactly the handlers the current state needs and gives every other signal back.
void refresh_dispositions() {
  bool armed = g_armed.load();
  bool waking = g_wake_write.load() >= 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGWINCH || sig == SIGTSTP) {
      want(sig, waking);
    } else if (is_termination(sig)) {
      want(sig, armed || waking);
    } else if (platform::ends_process_by_default(sig)) {
      want(sig, armed);
    }
  }
}

// A stack overflow can only be survived long enough to restore the terminal on a separate stack.
void ensure_alternate_stack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  alignas(16) static char stack[64 * 1024];
  stack_t ours{};
  ours.ss_sp = stack;
  ours.ss_size = sizeof stack;
  ::sigaltstack(&ours, nullptr);
}

}  // namespace

void set_restore_plan(const RestorePlan& plan) {
  int next = 1 - g_active.load();
  Plan& p = g_plans[next];
  p.output_fd = plan.output_fd;
  p.leave_len = std::min(plan.leave_sequence.size(), kMaxLeaveSequence);
  if (p.leave_len > 0) std::memcpy(p.leave.data(), plan.leave_sequence.data(), p.leave_len);
  p.termios_fd = plan.termios_fd;
  p.restore_termios = plan.saved != nullptr;
  if (plan.saved != nullptr) p.saved = *plan.saved;
  g_active.store(next);
  bool arm = p.leave_len > 0 || p.restore_termios;
  if (arm) {
    ensure_alternate_stack();
    if (!g_terminate_installed) {
      g_previous_terminate = std::set_terminate(&on_terminate);
      g_terminate_installed = true;
    }
  }
  g_armed.store(arm);
  refresh_dispositions();
}

namespace {

void restore_terminal_now() {
  if (!g_armed.exchange(false)) return;
  const Plan& p = g_plans[g_active.load()];
  // The terminal writer's lock-free road: the lock may be held by the thread that crashed.
  if (p.leave_len > 0 && p.output_fd >= 0) {
    (void)platform::write_to_terminal_from_signal(p.output_fd, std::string_view(p.leave.data(), p.leave_len));
  }
  if (p.restore_termios) ::tcsetattr(p.termios_fd, TCSANOW, &p.saved);
}

}  // namespace

std::expected<int, platform::IoError> open_wake_pipe() {
  if (g_wake_write.load() >= 0) return std::unexpected(platform::IoError::other("terminal input is already open"));
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return std::unexpected(platform::IoError::os("create wake-up pipe", errno));
  g_wake_read = fds[0];
  g_resize.store(false);
  g_stop.store(false);
  g_termination.store(0);
  g_wake_write.store(fds[1]);
  refresh_dispositions();
  return fds[0];
}

void close_wake_pipe() {
  int write_end = g_wake_write.exchange(-1);
  if (write_end < 0) return;
  refresh_dispositions();
  ::close(write_end);
  ::close(g_wake_read);
  g_wake_read = -1;
}

void drain_wake_pipe() {
  char buf[64];
  while (g_wake_read >= 0) {
    ssize_t got = ::read(g_wake_read, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
  }
}

bool take_resize() { return g_resize.exchange(false); }

bool take_stop() { return g_stop.exchange(false); }

void stop_process() { ::raise(SIGSTOP); }

int termination_signal() { return g_termination.load(); }

std::string signal_name(int sig) {
  switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    default: return "signal " + std::to_string(sig);
  }
}

}  // namespace ovix::terminal::signal_guard
