/*
 * Catches the signals that would end the process, ends the registered process groups, then puts
 * back the earlier disposition and raises the signal again. Installer and handler share
 * g_previous, indexed by signal number: the first fills a slot, the second restores from it.
 */
#include "platform/fatal_signals.hpp"

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/process_registry.hpp"

namespace ovix::platform {

namespace {

// The standard signals whose default action is to terminate, with or without a core dump.
constexpr std::array kTerminating = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                                     SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                                     SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
constexpr std::array kFaults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

struct sigaction g_previous[NSIG];

extern "C" void on_fatal_signal(int sig) {
  int saved_errno = errno;
  end_all_process_groups(is_fault_signal(sig) ? kCrashGrace : kEndGrace);
  // Blocked while this handler runs, the signal raised again under the earlier disposition is
  // delivered as soon as it returns.
  ::sigaction(sig, &g_previous[sig], nullptr);
  ::raise(sig);
  errno = saved_errno;
}

}  // namespace

bool ends_process_by_default(int sig) {
  if (std::find(kTerminating.begin(), kTerminating.end(), sig) != kTerminating.end()) return true;
  // glibc works out these bounds at run time, so they cannot stand in the constexpr array.
  return sig >= SIGRTMIN && sig <= SIGRTMAX;
}

bool is_fault_signal(int sig) { return std::find(kFaults.begin(), kFaults.end(), sig) != kFaults.end(); }

bool ends_process(int sig, const struct sigaction& disposition) {
  // With SA_SIGINFO the handler is held in sa_sigaction, so comparing sa_handler would mean
  // nothing.
  if (!ends_process_by_default(sig) || (disposition.sa_flags & SA_SIGINFO) != 0) return false;
  return disposition.sa_handler == SIG_DFL || disposition.sa_handler == &on_fatal_signal;
}

void kill_process_groups_on_fatal_signals() {
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction current {};
    if (!ends_process_by_default(sig) || ::sigaction(sig, nullptr, &current) != 0) continue;
    // Installing twice would save our own handler in g_previous; it would then restore itself and
    // raise the signal again without end.
    if (current.sa_handler == &on_fatal_signal) continue;
    if (current.sa_handler == SIG_IGN && !is_fault_signal(sig)) continue;
    struct sigaction ours {};
    ours.sa_handler = &on_fatal_signal;
    ::sigemptyset(&ours.sa_mask);
    // SA_ONSTACK lets the handler run after a stack overflow, on threads that have an alternate
    // stack.
    ours.sa_flags = SA_RESTART | SA_ONSTACK;
    ::sigaction(sig, &ours, &g_previous[sig]);
  }
}

}  // namespace ovix::platform
