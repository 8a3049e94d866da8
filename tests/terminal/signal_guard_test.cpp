// The guard's crash path, run in a forked child: which signals give the terminal back before the
// process ends, and that the child process groups go first.

#include "terminal/signal_guard.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "platform/child_process.hpp"
#include "platform/environment.hpp"
#include "support/fake_program.hpp"

namespace ovix::terminal {
namespace {

constexpr std::string_view kLeave = "LEAVE";

struct Outcome {
  std::string written;   // what reached the terminal stand-in: the leave sequence, "alive", ...
  int signal = 0;        // the signal that ended the child, 0 when it exited
  int exit_code = -1;
};

// Forks; the child puts `sig` at its default action, runs `prepare`, arms the guard with a plan
// whose leave sequence goes to a pipe, sends itself `sig` and reports "alive" when it lives on.
Outcome signal_armed_child(int sig, const std::function<void(int report_fd)>& prepare = {}) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    ::signal(sig, SIG_DFL);
    if (prepare) prepare(fds[1]);
    signal_guard::set_restore_plan({fds[1], kLeave, -1, nullptr});
    ::kill(::getpid(), sig);
    ssize_t put = ::write(fds[1], "alive", 5);
    ::_exit(put == 5 ? 0 : 1);
  }
  ::close(fds[1]);
  Outcome outcome;
  char buffer[256];
  for (;;) {
    ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    outcome.written.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

TEST(SignalGuard, EverySignalThatEndsTheProcessGivesTheTerminalBackFirst) {
  const int cases[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,     SIGUSR1,
                       SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ,    SIGVTALRM,
                       SIGPROF, SIGIO,   SIGPWR,  SIGSYS,    SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (int sig : cases) {
    SCOPED_TRACE(strsignal(sig));
    Outcome outcome = signal_armed_child(sig);
    EXPECT_EQ(outcome.written, kLeave);
    EXPECT_EQ(outcome.signal, sig);
  }
}

TEST(SignalGuard, SignalsThatDoNotEndTheProcessLeaveTheTerminalTaken) {
  struct Case {
    std::string name;
    int sig;
    std::function<void(int)> prepare;
  } cases[] = {
      {"ignored by default: SIGCHLD", SIGCHLD, {}},
      {"ignored by default: SIGURG", SIGURG, {}},
      {"set to ignored: SIGUSR1", SIGUSR1, [](int) { ::signal(SIGUSR1, SIG_IGN); }},
      {"set to ignored: SIGPIPE", SIGPIPE, [](int) { ::signal(SIGPIPE, SIG_IGN); }},
      {"set to ignored: SIGINT", SIGINT, [](int) { ::signal(SIGINT, SIG_IGN); }},
      {"set to ignored: SIGALRM", SIGALRM, [](int) { ::signal(SIGALRM, SIG_IGN); }},
      {"set to ignored: SIGHUP", SIGHUP, [](int) { ::signal(SIGHUP, SIG_IGN); }},
      {"someone else's handler: SIGPROF", SIGPROF,
       [](int fd) {
         // A profiler's timer: its handler runs and the process goes on.
         static int report;
         report = fd;
         struct sigaction theirs {};
         theirs.sa_handler = [](int) { (void)!::write(report, "tick ", 5); };
         ::sigemptyset(&theirs.sa_mask);
         ::sigaction(SIGPROF, &theirs, nullptr);
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = signal_armed_child(c.sig, c.prepare);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.written.find(kLeave), std::string::npos) << outcome.written;
    EXPECT_NE(outcome.written.find("alive"), std::string::npos) << outcome.written;
  }
}

TEST(SignalGuard, CrashPathKillsTheChildGroupsFirst) {
  // A Git-like child leaves a grandchild in its group: the direct child's death signal would not
  // reach it, so only killing the group on the way out does.
  ovix::test::TempDir dir;
  std::string pids = (dir / "pids").string();
  for (int sig : {SIGTERM, SIGUSR2, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    std::filesystem::remove(pids);
    Outcome outcome = signal_armed_child(sig, [&](int) {
      platform::SpawnRequest request;
      request.executable = "/bin/sh";
      request.argv = {"sh", "-c", "sleep 60 & echo $! > '" + pids + "'; wait"};
      for (std::string_view e : platform::current_environment()) request.environment.emplace_back(e);
      auto child = platform::ChildProcess::spawn(request);
      if (!child || !ovix::test::wait_for_line(pids)) ::_exit(3);
      // Kept running: released without a wait, the group must be killed by the crash path.
      new platform::ChildProcess(std::move(*child));
    });
    EXPECT_EQ(outcome.written, kLeave);
    auto grandchild = ovix::test::read_pids(pids);
    ASSERT_EQ(grandchild.size(), 1u);
    EXPECT_EQ(ovix::test::survivors(grandchild), std::vector<int>{});
  }
}

}  // namespace
}  // namespace ovix::terminal
