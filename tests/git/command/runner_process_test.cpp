// The runner's control of the Git process: start, arguments, time-out, cancellation, the
// process group, and the state the child starts in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "git/command/fake_git.hpp"
#include "git/command/runner.hpp"
#include "git/records.hpp"
#include "support/process.hpp"

namespace ovix::git::command {
namespace {

using namespace std::chrono_literals;
using ovix::test::read_pids;
using ovix::test::survivors;
using ovix::test::TempDir;
using ovix::test::wait_for_line;
using ovix::test::write_script;
using test::settings_for;
using Clock = std::chrono::steady_clock;

class RunnerProcess : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(RunnerProcess, ArgumentsArriveOneByOneAndUnchanged) {
  auto fake = write_script(dir, "git", "printf '%s\\0' \"$@\"\n");
  std::filesystem::path repo = dir / "it's a \"repo\" with spaces \xff";
  std::filesystem::create_directories(repo);
  std::vector<std::string> args = {"log", "", "two words", "--format=%H%x00", "a\nb", "-", "$HOME", "*"};
  auto result = run(settings_for(fake), GitCommand::make(repo, args), platform::CancelToken{});
  ASSERT_TRUE(result) << result.error().display();
  std::vector<std::string_view> got = split_nul_fields(result->stdout_bytes);
  ASSERT_EQ(got.back(), "");
  got.pop_back();
  std::vector<std::string_view> want = {"--no-optional-locks", "-C", repo.native()};
  want.insert(want.end(), args.begin(), args.end());
  EXPECT_EQ(got, want);

  // execve would cut an argument at a NUL byte and hand Git a different one: refuse to start.
  auto touch = write_script(dir, "touching-git", "touch \"$4/started\"\n");
  for (const std::string& bad : {std::string("message\0rest", 12), std::string("\0", 1)}) {
    auto refused = run(settings_for(touch), GitCommand::make(dir.path(), std::vector<std::string>{dir.path().string(), bad}), platform::CancelToken{});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), GitProcessError::Kind::Spawn);
    EXPECT_EQ(refused.error().display(), "could not start Git: an argument contains a NUL byte");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
}

TEST_F(RunnerProcess, RealGitRunsInTheNamedRepository) {
  std::filesystem::path repo = dir / "odd \"name\" it's";
  std::filesystem::create_directories(repo);
  ovix::test::sh(repo, "git init -q . && git commit -q --allow-empty -m first");
  GitSettings settings{"git", 20s, 1 << 20, 64 << 10};
  auto result = run(settings, GitCommand::make(repo, {"rev-parse", "--show-toplevel"}), platform::CancelToken{});
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes, std::filesystem::canonical(repo).string() + "\n");
  // An unknown revision is an unsuccessful exit carrying Git's own message.
  auto bad = run(settings, GitCommand::make(repo, {"rev-parse", "--verify", "--quiet", "nope"}), platform::CancelToken{});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().display(), "Git exited unsuccessfully (Some(1)): ");
}

TEST_F(RunnerProcess, StartFailures) {
  auto not_executable = dir / "plain-file";
  dir.write("plain-file", "#!/bin/sh\n");
  struct Case {
    std::string program;
    std::string error;
  } cases[] = {
      {"ovix-no-such-program-anywhere", "could not start Git: program not found"},
      {"", "could not start Git: program not found"},
      {not_executable.string(), "could not start Git: Permission denied (os error 13)"},
      {(dir / "missing").string(), "could not start Git: No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    GitSettings settings = settings_for(c.program);
    auto result = run(settings, GitCommand::make(dir.path(), {"status"}), platform::CancelToken{});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), GitProcessError::Kind::Spawn);
    EXPECT_EQ(result.error().display(), c.error);
  }
}

// A fake Git that records its own pid and those of two sleeping children, then waits.
std::filesystem::path sleeping_git(const TempDir& dir) {
  return write_script(dir, "git",
                      "sleep 60 & echo $! >> \"$4/pids\"\n"
                      "sleep 60 & echo $! >> \"$4/pids\"\n"
                      "echo $$ >> \"$4/pids\"\n"
                      "echo started > \"$4/ready\"\n"
                      "wait\n");
}

TEST_F(RunnerProcess, TimeOutKillsTheWholeGroup) {
  auto fake = sleeping_git(dir);
  GitSettings settings = settings_for(fake);
  settings.timeout = 1000ms;
  auto start = Clock::now();
  auto result = run(settings, GitCommand::make(dir.path(), {dir.path().string()}), platform::CancelToken{});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Git command timed out after 1s");
  EXPECT_LT(Clock::now() - start, 20s);  // not held up by the sleeping children
  auto pids = read_pids(dir / "pids");
  EXPECT_EQ(pids.size(), 3u);
  EXPECT_EQ(survivors(pids), std::vector<int>{});
}

TEST_F(RunnerProcess, CancellationKillsTheWholeGroup) {
  auto fake = sleeping_git(dir);
  platform::CancelToken cancel;
  std::thread canceller([&] {
    wait_for_line(dir / "ready");
    cancel.cancel();
  });
  auto start = Clock::now();
  auto result = run(settings_for(fake), GitCommand::make(dir.path(), {dir.path().string()}), cancel);
  canceller.join();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Git command was cancelled");
  EXPECT_EQ(result.error().kind(), GitProcessError::Kind::Cancelled);
  EXPECT_LT(Clock::now() - start, 20s);
  auto pids = read_pids(dir / "pids");
  EXPECT_EQ(pids.size(), 3u);
  EXPECT_EQ(survivors(pids), std::vector<int>{});
}

// Stopped by a cancel or by the time limit, Git is asked to end first and gets to remove its lock,
// also when it has something to say on the way out.
TEST_F(RunnerProcess, StoppedGitRemovesItsLockFirst) {
  for (bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled ? "cancelled" : "timed out");
    TempDir here;
    auto fake = write_script(here, "git",
                             "touch \"$4/index.lock\"\n"
                             "trap 'echo ending >&2; rm -f \"$4/index.lock\"; exit 143' TERM\n"
                             "echo started > \"$4/ready\"\n"
                             "while :; do sleep 0.05; done\n");
    GitSettings settings = settings_for(fake);
    if (!cancelled) settings.timeout = 1000ms;
    platform::CancelToken cancel;
    std::thread canceller([&] {
      if (!cancelled) return;
      wait_for_line(here / "ready");
      cancel.cancel();
    });
    auto result = run(settings, GitCommand::make(here.path(), {here.path().string()}), cancel);
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), cancelled ? GitProcessError::Kind::Cancelled : GitProcessError::Kind::TimedOut);
    EXPECT_TRUE(std::filesystem::exists(here / "ready"));
    EXPECT_FALSE(std::filesystem::exists(here / "index.lock"));
  }
}

TEST_F(RunnerProcess, RaisedFlagStartsNothing) {
  auto fake = write_script(dir, "git", "touch \"$4/started\"\n");
  platform::CancelToken cancel;
  cancel.cancel();
  auto result = run(settings_for(fake), GitCommand::make(dir.path(), {dir.path().string()}), cancel);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Git command was cancelled");
  EXPECT_FALSE(std::filesystem::exists(dir / "started"));
}

TEST_F(RunnerProcess, ChildrenLeftInTheGroupDieWhenGitExits) {
  // The children inherit the pipes; only the group kill lets the readers reach end of file.
  auto fake = write_script(dir, "git",
                           "sleep 60 & echo $! > \"$4/pids\"\n"
                           "printf out; printf err >&2\n");
  auto start = Clock::now();
  auto result = run(settings_for(fake), GitCommand::make(dir.path(), {dir.path().string()}), platform::CancelToken{});
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes, "out");
  EXPECT_EQ(result->stderr_bytes, "err");
  EXPECT_LT(Clock::now() - start, 20s);
  EXPECT_EQ(survivors(read_pids(dir / "pids")), std::vector<int>{});
}

TEST_F(RunnerProcess, DescendantThatLeftTheGroupDoesNotHoldTheRun) {
  // Like an SSH connection-sharing master: a new session keeps Git's pipes open after Git exits.
  auto fake = write_script(dir, "git",
                           "setsid sh -c 'echo $$ > \"$1/escaped\"; exec sleep 60' sh \"$4\" &\n"
                           "while [ ! -s \"$4/escaped\" ]; do sleep 0.01; done\n"
                           "printf 'all of it'\n");
  auto start = Clock::now();
  auto result = run(settings_for(fake), GitCommand::make(dir.path(), {dir.path().string()}), platform::CancelToken{});
  auto elapsed = Clock::now() - start;
  auto escaped = read_pids(dir / "escaped");
  for (int pid : escaped) ::kill(pid, SIGKILL);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes, "all of it");
  EXPECT_LT(elapsed, 20s);
  EXPECT_EQ(escaped.size(), 1u);
}

TEST_F(RunnerProcess, DescendantThatLeftTheGroupAndNeverStopsWritingDoesNotHoldTheRun) {
  // Several escaped writers keep the output pipe full for as long as they live; the run still
  // ends, with what it could keep.
  auto fake = write_script(dir, "git",
                           "for n in 1 2 3 4; do setsid sh -c 'echo $$ >> \"$1/escaped\"; exec cat /dev/zero' sh \"$4\" & done\n"
                           "while [ \"$(wc -l < \"$4/escaped\" 2>/dev/null || echo 0)\" -lt 4 ]; do sleep 0.01; done\n");
  GitCommand command = GitCommand::make(dir.path(), {dir.path().string()});
  command.stdout_limit_override = 4096;
  command.allow_stdout_truncation = true;
  auto start = Clock::now();
  auto result = run(settings_for(fake), command, platform::CancelToken{});
  auto elapsed = Clock::now() - start;
  auto escaped = read_pids(dir / "escaped");
  for (int pid : escaped) ::kill(pid, SIGKILL);
  ASSERT_TRUE(result) << result.error().display();
  EXPECT_EQ(result->stdout_bytes.size(), 4096u);
  EXPECT_TRUE(result->stdout_truncated);
  EXPECT_LT(elapsed, 20s);
  EXPECT_EQ(escaped.size(), 4u);
}

// Gone for good: neither alive nor left behind as a zombie of ours.
bool reaped(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

TEST_F(RunnerProcess, DescendantsInSessionsOfTheirOwnEndWithTheRun) {
  // Each fake Git starts a daemon (streams closed, so it holds nothing of the run's) that writes
  // the ids to watch, and waits until they are written.
  const std::string daemon = "</dev/null >/dev/null 2>&1";
  struct Case {
    std::string name;
    std::string start;  // sh lines; "$4" is the folder
    std::size_t pids;
    bool times_out = false;
  } cases[] = {
      {"daemon still a child of Git", "setsid sh -c 'echo $$ >> \"$1/pids\"; exec sleep 60' sh \"$4\" " + daemon + " &\n", 1},
      {"double fork, the middle process gone",
       "(setsid sh -c 'echo $$ >> \"$1/pids\"; exec sleep 60' sh \"$4\" " + daemon + " &)\n", 1},
      {"daemon with a child of its own",
       "setsid sh -c 'sleep 60 & echo $! $$ >> \"$1/pids\"; wait' sh \"$4\" " + daemon + " &\n", 2},
      {"a session started inside a daemon's session",
       "setsid sh -c 'setsid sleep 60 & echo $! $$ >> \"$1/pids\"; wait' sh \"$4\" " + daemon + " &\n", 2},
      {"daemon of a run that times out", "setsid sh -c 'echo $$ >> \"$1/pids\"; exec sleep 60' sh \"$4\" " + daemon + " &\n", 1,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir here;
    auto fake = write_script(here, "git",
                             c.start + "while [ \"$(cat \"$4/pids\" 2>/dev/null | wc -w)\" -lt " + std::to_string(c.pids) +
                                 " ]; do sleep 0.01; done\n" + (c.times_out ? "exec sleep 60\n" : "printf done\n"));
    GitSettings settings = settings_for(fake);
    if (c.times_out) settings.timeout = 1000ms;
    auto result = run(settings, GitCommand::make(here.path(), {here.path().string()}), platform::CancelToken{});
    auto pids = read_pids(here / "pids");
    ASSERT_EQ(pids.size(), c.pids);
    std::vector<int> left;
    for (int pid : pids) {
      if (!reaped(pid)) left.push_back(pid);
    }
    EXPECT_EQ(left, std::vector<int>{});
    for (int pid : survivors(pids)) ::kill(pid, SIGKILL);
    if (c.times_out) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().kind(), GitProcessError::Kind::TimedOut);
    } else {
      ASSERT_TRUE(result) << result.error().display();
      EXPECT_EQ(result->stdout_bytes, "done");
    }
  }
}

// Starts `script` as a child of the test process; in a session of its own when `own_session`.
pid_t start_unrelated(const std::string& script, bool own_session) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (own_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid = -1;
  int failed = posix_spawn(&pid, "/bin/sh", nullptr, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  return failed == 0 ? pid : -1;
}

int exit_code_of(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST_F(RunnerProcess, EndingARunTakesNoOtherChildOfOurs) {
  // Children the test process starts itself: ended before the run ends, or still running then;
  // in a session of their own (started before the run) or in ours (started during it). Each
  // must still be there for us to reap, with its own exit status.
  pid_t ended_elsewhere = start_unrelated("exit 5", true);
  pid_t running_elsewhere = start_unrelated("sleep 2; exit 7", true);
  ASSERT_GT(ended_elsewhere, 0);
  ASSERT_GT(running_elsewhere, 0);
  auto fake = write_script(dir, "git", "echo started > \"$4/ready\"\nsleep 1\n");
  pid_t ended_here = -1;
  std::thread during([&] {
    wait_for_line(dir / "ready");
    ended_here = start_unrelated("exit 6", false);
  });
  auto result = run(settings_for(fake), GitCommand::make(dir.path(), {dir.path().string()}), platform::CancelToken{});
  during.join();
  ASSERT_TRUE(result) << result.error().display();
  ASSERT_GT(ended_here, 0);
  EXPECT_EQ(exit_code_of(ended_elsewhere), 5);
  EXPECT_EQ(exit_code_of(running_elsewhere), 7);
  EXPECT_EQ(exit_code_of(ended_here), 6);
}

TEST_F(RunnerProcess, ChildStartsCleanInItsOwnSession) {
  // The test process ignores SIGPIPE; block a signal and leak a descriptor to show neither passes.
  dir.write("leak-marker", "x");
  int opened = ::open((dir / "leak-marker").c_str(), O_RDONLY);
  int leaked = ::fcntl(opened, F_DUPFD, 50);  // deliberately not close-on-exec, away from 0-3
  ASSERT_GE(leaked, 50);
  sigset_t usr1, saved;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &usr1, &saved);
  ::setenv("GIT_DIR", "/elsewhere", 1);
  ::setenv("OVIX_UNRELATED", "kept", 1);

  // A shell would clear its signal mask at start, so the signal state is read by grep itself,
  // started straight from the shebang line; it fails on the Git arguments it takes as files.
  auto signals =
      ovix::test::write_executable(dir, "signals", "#!/usr/bin/env -S grep -h -E ^Sig(Blk|Ign) /proc/self/status --\n");
  auto signal_result =
      run(settings_for(signals), GitCommand::make(dir.path(), {"x"}).with_accepted_exit_codes({2}), platform::CancelToken{});
  auto fake = write_script(dir, "git",
                           "cut -d' ' -f1,5,6 /proc/$$/stat\n"
                           "ls -l /proc/$$/fd/ | grep -c leak-marker\n"
                           "env | grep -E '^(GIT_DIR|OVIX_UNRELATED|LC_ALL|GIT_TERMINAL_PROMPT)=' | sort\n");
  auto result = run(settings_for(fake), GitCommand::make(dir.path(), {"x"}), platform::CancelToken{});

  ::unsetenv("GIT_DIR");
  ::unsetenv("OVIX_UNRELATED");
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  ::close(leaked);
  ::close(opened);

  ASSERT_TRUE(signal_result) << signal_result.error().display();
  EXPECT_EQ(signal_result->stdout_bytes, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
  ASSERT_TRUE(result) << result.error().display();
  auto lines = split_record_lines(result->stdout_bytes);
  ASSERT_EQ(lines.size(), 5u) << result->stdout_bytes;  // GIT_DIR is not among them
  // pid, process group and session are one number: a session of its own.
  auto ids = std::string(lines[0]);
  auto first = ids.substr(0, ids.find(' '));
  EXPECT_EQ(ids, first + " " + first + " " + first);
  EXPECT_EQ(lines[1], "0");
  EXPECT_EQ(lines[2], "GIT_TERMINAL_PROMPT=0");
  EXPECT_EQ(lines[3], "LC_ALL=C");
  EXPECT_EQ(lines[4], "OVIX_UNRELATED=kept");
}

}  // namespace
}  // namespace ovix::git::command
