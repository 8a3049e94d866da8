#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "platform/environment.hpp"
#include "platform/process_registry.hpp"
#include "support/fake_program.hpp"
#include "support/process.hpp"

namespace ovix::platform {
namespace {

using namespace std::chrono_literals;
using ovix::test::read_pids;
using ovix::test::survivors;
using ovix::test::TempDir;
using ovix::test::wait_for_line;

SpawnRequest shell(const std::string& script) {
  SpawnRequest request;
  request.executable = "/bin/sh";
  request.argv = {"sh", "-c", script};
  for (std::string_view e : current_environment()) request.environment.emplace_back(e);
  return request;
}

bool registered(int pid) {
  auto groups = live_process_groups();
  return std::find(groups.begin(), groups.end(), pid) != groups.end();
}

// Told to end, a child that cleans up on SIGTERM gets to, without waiting out the grace; one that
// ignores SIGTERM is killed once the grace is over; one that had already exited is not waited on.
TEST(ChildProcess, EndingAGroupGivesItTheGraceToCleanUp) {
  constexpr auto grace = 800ms;
  struct Case {
    std::string what;
    std::string script;  // in the temporary folder; writes `ready` once its trap is set
    std::optional<int> code;
    int signal;
    bool cleaned;  // wrote `cleaned`
    bool exits_first;
    bool waits_out_the_grace;
  };
  const std::vector<Case> cases = {
      {"cleans up", "trap 'echo gone > cleaned; exit 3' TERM; echo $$ > ready; while :; do sleep 0.05; done", 3, 0,
       true, false, false},
      {"ignores SIGTERM", "trap '' TERM; echo $$ > ready; exec sleep 60", std::nullopt, SIGKILL, false, false, true},
      {"already exited", "echo $$ > ready; exit 5", 5, 0, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto child = ChildProcess::spawn(shell("cd '" + dir.path().string() + "' && " + c.script));
    ASSERT_TRUE(child);
    ASSERT_TRUE(wait_for_line(dir / "ready"));
    if (c.exits_first) {
      while (!*child->try_wait()) std::this_thread::sleep_for(1ms);
    } else {
      auto running = child->try_wait();
      ASSERT_TRUE(running && !*running);
    }
    const auto start = std::chrono::steady_clock::now();
    child->end_group(grace);
    const auto took = std::chrono::steady_clock::now() - start;
    auto status = child->wait();
    ASSERT_TRUE(status) << status.error().display();
    EXPECT_EQ(status->code, c.code);
    EXPECT_EQ(status->signal, c.signal);
    EXPECT_EQ(std::filesystem::exists(dir / "cleaned"), c.cleaned);
    if (c.waits_out_the_grace) {
      EXPECT_GE(took, grace);
    } else {
      EXPECT_LT(took, grace);
    }
  }
}

// Every registered group and every process adopted from a run is asked to end; what ignores that
// is killed after the grace.
TEST(ChildProcess, EndAllReachesEveryGroupAndAdoptedProcess) {
  TempDir dir;
  const std::string d = dir.path().string();
  // The orphan starts a session of its own and is left to this process by the subshell.
  auto a = ChildProcess::spawn(shell(
      "cd '" + d +
      "' && (setsid sh -c 'trap \"echo gone > orphan_cleaned; exit 0\" TERM; echo $$ > orphan; "
      "while :; do sleep 0.05; done' &) ; trap 'echo gone > a_cleaned; exit 0' TERM; echo $$ > a; "
      "while :; do sleep 0.05; done"));
  auto b = ChildProcess::spawn(shell("cd '" + d + "' && trap '' TERM; sleep 60 & echo $! > b; exec sleep 60"));
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(wait_for_line(dir / "a") && wait_for_line(dir / "b") && wait_for_line(dir / "orphan"));
  const auto orphan = read_pids(dir / "orphan");
  ASSERT_EQ(orphan.size(), 1u);
  // Adopted: its parent is this process now.
  const auto adopted_by_us = [&] {
    for (int i = 0; i < 1000; ++i) {
      auto out = ovix::test::capture({"/bin/sh", "-c", "ps -o ppid= -p " + std::to_string(orphan[0])});
      if (std::atoi(out.out.c_str()) == ::getpid()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  };
  ASSERT_TRUE(adopted_by_us());
  EXPECT_TRUE(registered(a->pid()) && registered(b->pid()));

  const auto start = std::chrono::steady_clock::now();
  end_all_process_groups(kEndGrace);
  EXPECT_GE(std::chrono::steady_clock::now() - start, kEndGrace);  // b ignored SIGTERM
  auto status_a = a->wait();
  auto status_b = b->wait();
  ASSERT_TRUE(status_a && status_b);
  EXPECT_EQ(status_a->code, 0);
  EXPECT_EQ(status_b->signal, SIGKILL);
  EXPECT_FALSE(registered(a->pid()) || registered(b->pid()));
  EXPECT_TRUE(std::filesystem::exists(dir / "a_cleaned"));
  EXPECT_TRUE(std::filesystem::exists(dir / "orphan_cleaned"));
  EXPECT_EQ(survivors(read_pids(dir / "b")), std::vector<int>{});
  EXPECT_EQ(survivors(orphan), std::vector<int>{});
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(orphan[0]), &info, WEXITED);

  // With nothing left to end it returns at once.
  const auto idle = std::chrono::steady_clock::now();
  end_all_process_groups(kEndGrace);
  EXPECT_LT(std::chrono::steady_clock::now() - idle, 100ms);
}

TEST(ChildProcess, DroppingAnUnreapedChildKillsItsGroup) {
  TempDir dir;
  int pid = 0;
  {
    auto child = ChildProcess::spawn(shell("sleep 60 & echo $! $$ > '" + (dir / "pids").string() + "'; wait"));
    ASSERT_TRUE(child);
    pid = child->pid();
    ASSERT_TRUE(wait_for_line(dir / "pids"));
    auto running = child->try_wait();
    ASSERT_TRUE(running);
    EXPECT_FALSE(*running);
  }
  EXPECT_FALSE(registered(pid));
  auto pids = read_pids(dir / "pids");
  EXPECT_EQ(pids.size(), 2u);
  EXPECT_EQ(survivors(pids), std::vector<int>{});
}

TEST(ChildProcess, ExitIsSeenWithoutReaping) {
  auto child = ChildProcess::spawn(shell("exit 7"));
  ASSERT_TRUE(child);
  std::optional<ExitStatus> status;
  while (!status) {
    auto polled = child->try_wait();
    ASSERT_TRUE(polled);
    status = *polled;
    if (!status) std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(status->code, 7);
  // Still unreaped: the group id stays reserved until wait().
  EXPECT_TRUE(registered(child->pid()));
  EXPECT_EQ(child->wait()->code, 7);
}

TEST(ChildProcess, GitDiesWithTheProcessThatStartedIt) {
  // The probe runs a fake Git; killing the probe outright must take the fake with it.
  TempDir dir;
  ovix::test::write_script(dir, "git", "echo $$ > \"$4/git.pid\"\nexec sleep 60\n");
  std::string probe = ovix::test::tool("ovix-git-probe").string();
  std::string launch = ovix::test::shell_quote(probe) + " run " + ovix::test::shell_quote(dir.path().string()) +
                       " --program " + ovix::test::shell_quote((dir / "git").string()) + " -- " +
                       ovix::test::shell_quote(dir.path().string()) + " >/dev/null 2>&1 & echo $!";
  auto started = ovix::test::capture({"/bin/sh", "-c", launch});
  int probe_pid = std::stoi(started.out);
  ASSERT_TRUE(wait_for_line(dir / "git.pid"));
  auto git_pids = read_pids(dir / "git.pid");
  ASSERT_EQ(git_pids.size(), 1u);
  ASSERT_TRUE(ovix::test::process_alive(git_pids[0]));
  ASSERT_EQ(::kill(probe_pid, SIGKILL), 0);
  EXPECT_EQ(survivors(git_pids), std::vector<int>{});
}

// Starts the probe running a fake Git, with every signal at its default as a shell's foreground
// command would have it (a shell's background command ignores SIGINT).
pid_t start_probe(const TempDir& dir) {
  std::string probe = ovix::test::tool("ovix-git-probe").string();
  std::string program = (dir / "git").string();
  std::string folder = dir.path().string();
  const char* argv[] = {probe.c_str(), "run", folder.c_str(), "--program", program.c_str(), "--", folder.c_str(), nullptr};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int failed = posix_spawn(&pid, probe.c_str(), &files, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return failed == 0 ? pid : -1;
}

TEST(ChildProcess, GitsWholeGroupDiesWithTheProbe) {
  // The direct child has its death signal; what Git started in its group only goes when the
  // probe kills the group on its way out, whether told to end or crashing.
  rlimit saved_core{};
  ::getrlimit(RLIMIT_CORE, &saved_core);
  rlimit no_core{0, saved_core.rlim_max};
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    ovix::test::write_script(dir, "git", "sleep 60 & echo $! $$ > \"$4/pids\"\nwait\n");
    pid_t probe = start_probe(dir);
    ASSERT_GT(probe, 0);
    // Generous bounds: a sanitized probe on a busy machine can take seconds to start or to
    // take its group down; a passing run never waits for them.
    ASSERT_TRUE(wait_for_line(dir / "pids", std::chrono::seconds(60)));
    auto pids = read_pids(dir / "pids");
    ASSERT_EQ(pids.size(), 2u);
    ASSERT_EQ(::kill(probe, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    // It still ends as the signal would have (a sanitizer's own fault handler exits instead).
    if (sig != SIGSEGV) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    }
    EXPECT_EQ(survivors(pids, std::chrono::seconds(30)), std::vector<int>{});
  }
  ::setrlimit(RLIMIT_CORE, &saved_core);
}

// Ending on a signal, the probe first asks Git's group and what it adopted from the run to end,
// so that both can clean up; a Git that ignores the request is killed after the grace.
TEST(ChildProcess, GitCleansUpWhenTheProbeEndsOnASignal) {
  rlimit saved_core{};
  ::getrlimit(RLIMIT_CORE, &saved_core);
  rlimit no_core{0, saved_core.rlim_max};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // The orphan leaves Git's session and is left to the probe by the subshell.
  const std::string cleaning =
      "cd \"$4\" && (setsid sh -c 'trap \"echo gone > orphan_cleaned; exit 0\" TERM; echo $$ > orphan; "
      "while :; do sleep 0.05; done' &); trap 'echo gone > cleaned; exit 0' TERM; echo $$ > pids; "
      "while :; do sleep 0.05; done\n";
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    ovix::test::write_script(dir, "git", cleaning);
    pid_t probe = start_probe(dir);
    ASSERT_GT(probe, 0);
    ASSERT_TRUE(wait_for_line(dir / "pids", std::chrono::seconds(60)));
    ASSERT_TRUE(wait_for_line(dir / "orphan", std::chrono::seconds(60)));
    auto pids = read_pids(dir / "pids");
    auto orphan = read_pids(dir / "orphan");
    // The orphan is adopted once the subshell has exited.
    auto adopted = [&] {
      for (int i = 0; i < 3000; ++i) {
        auto out = ovix::test::capture({"/bin/sh", "-c", "ps -o ppid= -p " + std::to_string(orphan.at(0))});
        if (std::atoi(out.out.c_str()) == probe) return true;
        std::this_thread::sleep_for(10ms);
      }
      return false;
    };
    ASSERT_TRUE(adopted());
    ASSERT_EQ(::kill(probe, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(probe, &status, 0), probe);
    if (sig != SIGSEGV) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "cleaned"));
    EXPECT_TRUE(std::filesystem::exists(dir / "orphan_cleaned"));
    EXPECT_EQ(survivors(pids, std::chrono::seconds(30)), std::vector<int>{});
    EXPECT_EQ(survivors(orphan, std::chrono::seconds(30)), std::vector<int>{});
  }

  TempDir dir;
  ovix::test::write_script(dir, "git", "trap '' TERM; sleep 60 & echo $! $$ > \"$4/pids\"\nwait\n");
  pid_t probe = start_probe(dir);
  ASSERT_GT(probe, 0);
  ASSERT_TRUE(wait_for_line(dir / "pids", std::chrono::seconds(60)));
  ASSERT_EQ(::kill(probe, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(probe, &status, 0), probe);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(survivors(read_pids(dir / "pids"), std::chrono::seconds(30)), std::vector<int>{});
  ::setrlimit(RLIMIT_CORE, &saved_core);
}

}  // namespace
}  // namespace ovix::platform
