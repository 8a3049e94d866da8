// The real ovix in tmux fetching and pulling from local bare remotes: the remote chooser, a
// refusal shown over an earlier result, a pull of the upstream, a fetch stopped with Escape while
// Git reports its progress (also when ovix was started in a subfolder) or while it receives a
// large pack, ovix ended by a signal during such a fetch, and one repository change at a time
// beside a running fetch.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_pids.hpp"
#include "support/git_repo.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "support/tmux_session.hpp"

namespace ovix::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::GitPids;
using test::press_until;
using test::TmuxOptions;
using test::TmuxSession;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TmuxOptions at(const fs::path& folder, const GitPids& git) { return test::options_at(folder, git); }

// The same with HOME at `home`: the throttled remote's upload-pack is the user's own there, so the
// untrusted repository's fetch still runs it.
TmuxOptions at_home(const fs::path& folder, const GitPids& git, const test::TempDir& home) {
  TmuxOptions options = at(folder, git);
  options.environment.emplace_back("HOME", home.path().string());
  return options;
}

// Another clone pushes a commit adding new.txt to the remote's main; returns its id.
std::string move_on(const test::LocalRemote& remote) {
  test::GitRepo other;
  remote.add_clone(other, "remote", remote.path(), false);
  const std::string ahead = other.commit_file("new.txt", "new\n", "ahead");
  other.sh("git push -q remote main");
  return ahead;
}

void quit(TmuxSession& t, const GitPids& git) { test::quit_leaving_no_git(t, git); }

// Once loaded, a fetch of the throttled remote `big` is started; true once Git writes its pack.
bool receiving_a_large_pack(const TmuxSession& t, const test::GitRepo& repo) {
  return t.wait_for_screen("╭ Changes · ") && press_until(t, "f", "RUNNING · fetch · big") &&
         t.wait_until([&] { return !test::temporary_packs(repo).empty(); });
}

// `repo` with `fork` (which has its main) and the empty `origin` as remotes, and no upstream.
void two_remotes(test::GitRepo& repo, const test::LocalRemote& fork, const test::LocalRemote& origin) {
  fork.add_clone(repo, "fork", fork.path(), true);
  repo.sh("git remote add origin " + test::shell_quote(origin.path()));
}

TEST(SyncInTmux, FetchAsksWhichRemoteAndPullNeedsAnUpstream) {
  test::LocalRemote fork;
  test::LocalRemote origin;
  test::GitRepo repo;
  two_remotes(repo, fork, origin);
  const std::string ahead = move_on(fork);

  GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");

  // Without an upstream a pull is refused, never guessed.
  ASSERT_TRUE(press_until(t, "p", "Pull requires a configured upstream; ovix will not guess a remote or branch."))
      << t.screen();

  ASSERT_TRUE(press_until(t, "f", " Choose remote to fetch ")) << t.screen();
  const std::string chooser = t.screen();
  EXPECT_TRUE(contains(chooser, "▶ fork")) << chooser;
  EXPECT_TRUE(contains(chooser, "  origin")) << chooser;
  EXPECT_FALSE(contains(chooser, "▶ origin")) << chooser;
  t.send_keys({"Enter"});
  EXPECT_TRUE(t.wait_for_screen("SUCCESS · fetch · fork")) << t.screen();
  EXPECT_EQ(test::rev_parse(repo, "refs/remotes/fork/main"), ahead);
  EXPECT_EQ(repo.git("for-each-ref refs/remotes/origin"), "");
  quit(t, git);
}

// A fetch refused in the Changes pane says why, also while an earlier fetch's SUCCESS is on the
// status row: here the repository refresh still runs, held in its `git status`.
TEST(SyncInTmux, AFetchRefusedUnderAnEarlierResultSaysWhy) {
  test::LocalRemote fork;
  test::LocalRemote origin;
  test::GitRepo repo;
  two_remotes(repo, fork, origin);

  GitPids git;
  test::TempDir hold;
  const fs::path gate = hold / "gate";
  const fs::path held = hold / "held";
  const std::string path = git.path_variable();
  test::write_script(hold, "git",
                     "case \" $* \" in *\" status \"*)\n"
                     "  if [ -e " + test::shell_quote(gate.string()) + " ]; then\n"
                     "    touch " + test::shell_quote(held.string()) + "\n"
                     "    while [ -e " + test::shell_quote(gate.string()) + " ]; do sleep 0.05; done\n"
                     "  fi;;\n"
                     "esac\n"
                     "exec " + test::shell_quote(path.substr(0, path.find(':')) + "/git") + " \"$@\"\n");
  TmuxSession t(test::options_at(repo.path(), {{"PATH", hold.path().string() + ":" + path}}));
  ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");

  // The Remotes tab fetches its selected remote.
  ASSERT_TRUE(press_until(t, "5", "◆ origin")) << t.screen();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · fetch · fork")) << t.screen();
  ASSERT_TRUE(test::wait_for_git_to_settle(git));

  // A refresh held in `status`, then `f` in the Changes pane: refused, and the row says so.
  hold.write("gate", "");
  t.send_keys({"r"});
  ASSERT_TRUE(t.wait_until([&] { return fs::exists(held); })) << t.screen();
  t.send_keys({"1"});
  ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen();
  t.send_keys({"f"});
  EXPECT_TRUE(t.wait_for_screen("Repository refresh is still running; synchronization is unavailable.")) << t.screen();

  // Once the refresh is in, the same key asks which remote.
  fs::remove(gate);
  ASSERT_TRUE(press_until(t, "f", " Choose remote to fetch ")) << t.screen();
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return !contains(t.screen(), " Choose remote to fetch "); })) << t.screen();
  quit(t, git);
}

TEST(SyncInTmux, PullOfTheUpstream) {
  test::LocalRemote origin;
  test::GitRepo repo;
  origin.add_clone(repo, "origin", origin.path(), true);
  repo.sh("git branch -q -u origin/main");
  const std::string ahead = move_on(origin);

  GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");
  ASSERT_TRUE(press_until(t, "p", "SUCCESS · pull configured upstream · origin")) << t.screen();
  EXPECT_EQ(test::rev_parse(repo, "HEAD"), ahead);
  EXPECT_EQ(repo.sh("cat new.txt"), "new\n");
  EXPECT_EQ(repo.git("status --porcelain"), "");
  quit(t, git);
}

// Git prints one progress line and then waits; Escape stops it and everything it started. The
// progress names the folder ovix was opened on, so it shows also when that is a subfolder.
TEST(SyncInTmux, EscapeStopsAFetchThatShowsItsProgress) {
  struct Case {
    std::string what;
    std::string folder;  // relative to the worktree
    std::string marker;  // the seconds the slow remote sleeps, unique to the case
  };
  for (const Case& c : {Case{"worktree root", ".", "28.417"}, Case{"subfolder", "sub/deeper", "28.419"}}) {
    SCOPED_TRACE(c.what);
    test::LocalRemote remote;
    test::GitRepo repo;
    repo.commit_file("sub/deeper/a.txt", "a\n", "init");
    remote.add_slow_remote(repo, "slow", c.marker);
    // The user's own upload-pack: the repository's would be held back until it is trusted.
    test::TempDir home;
    repo.sh("git config --file " + test::shell_quote((home.path() / ".gitconfig").string()) +
            " remote.slow.uploadpack \"$(git config remote.slow.uploadpack)\" && git config --unset "
            "remote.slow.uploadpack");

    GitPids git;
    TmuxSession t(at_home(repo.path() / c.folder, git, home));
    ASSERT_TRUE(t.wait_for_screen("╭ Changes · ")) << t.screen() << t.file("err");
    ASSERT_TRUE(press_until(t, "f", "RUNNING · fetch · slow · Receiving objects 45% (450/1000) · Esc cancels fetch"))
        << t.screen();

    t.send_keys({"Escape"});
    ASSERT_TRUE(t.wait_for_screen(" Synchronization failed ")) << t.screen();
    EXPECT_TRUE(t.wait_for_screen("Failure: Cancelled")) << t.screen();
    EXPECT_TRUE(t.wait_for_screen("Message: fetch was cancelled; no success was recorded")) << t.screen();
    EXPECT_EQ(repo.git("for-each-ref refs/remotes/slow"), "");
    EXPECT_EQ(test::survivors(test::processes_with_argument(c.marker)), std::vector<int>{});

    // The result answers the request to stop: once it is closed, the request is not shown again.
    t.send_keys({"Escape"});
    EXPECT_TRUE(t.wait_until([&] { return !contains(t.screen(), " Synchronization failed "); })) << t.screen();
    EXPECT_TRUE(t.wait_for_screen(" \u00b7 Changes \u00b7 ")) << t.screen();
    EXPECT_FALSE(contains(t.screen(), "Fetch cancellation requested.")) << t.screen();
    quit(t, git);
  }
}

// Git keeps the pack it is receiving under a temporary name; a fetch stopped with Escape while
// that pack is growing leaves neither it nor any Git behind.
TEST(SyncInTmux, EscapeDuringALargeFetchLeavesNoTemporaryPack) {
  test::LocalRemote remote;
  remote.add_random_files(150, 100 * 1000);
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  test::TempDir home;
  remote.add_throttled_remote(repo, "big", home.path());

  GitPids git;
  TmuxSession t(at_home(repo.path(), git, home));
  ASSERT_TRUE(receiving_a_large_pack(t, repo)) << t.screen() << t.file("err");

  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_screen(" Synchronization failed ")) << t.screen();
  EXPECT_TRUE(t.wait_for_screen("Failure: Cancelled")) << t.screen();
  EXPECT_EQ(test::temporary_packs(repo), std::vector<std::string>{});
  EXPECT_EQ(repo.git("for-each-ref refs/remotes/big"), "");
  t.send_keys({"Escape"});
  quit(t, git);
}

// Ended by a signal sent from outside while a large fetch receives its pack, ovix ends Git and
// then removes that pack, so nothing is left that a later run would never look at; the quit
// signal too, which would otherwise have dumped a core before anything was cleaned up.
TEST(SyncInTmux, EndedBySignalDuringALargeFetchLeavesNoTemporaryPack) {
  test::LocalRemote remote;
  remote.add_random_files(150, 100 * 1000);
  for (const auto& [name, sig] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGHUP", SIGHUP},
                                  std::pair{"SIGINT", SIGINT}, std::pair{"SIGQUIT", SIGQUIT}}) {
    SCOPED_TRACE(name);
    test::GitRepo repo;
    repo.commit_file("a.txt", "a\n", "init");
    test::TempDir home;
    remote.add_throttled_remote(repo, "big", home.path());

    GitPids git;
    TmuxSession t(at_home(repo.path(), git, home));
    ASSERT_TRUE(receiving_a_large_pack(t, repo)) << t.screen() << t.file("err");

    ASSERT_EQ(::kill(t.pid(), sig), 0);
    EXPECT_EQ(t.wait_for_exit(), 1) << t.file("err");
    EXPECT_EQ(t.file("err"), std::string("ovix: terminal application failed: received ") + name + "\n");
    EXPECT_EQ(test::temporary_packs(repo), std::vector<std::string>{});
    EXPECT_EQ(repo.git("for-each-ref refs/remotes/big"), "");
    EXPECT_EQ(test::survivors(git.started()), std::vector<int>{});
    EXPECT_EQ(t.wait_for_modes("0 0 1"), "0 0 1");
    EXPECT_EQ(t.stty_after(), t.stty_before());
  }
}

TEST(SyncInTmux, OneRepositoryChangeAtATime) {
  test::LocalRemote remote;
  test::GitRepo seed;
  remote.add_clone(seed, "origin", remote.path(), true);
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\n", "init");
  const std::string marker = "2.913";
  remote.add_slow_remote(repo, "slow", marker);
  repo.sh("echo two >> a.txt");

  GitPids git;
  TmuxSession t(at(repo.path(), git));
  ASSERT_TRUE(t.wait_for_screen("a.txt")) << t.screen() << t.file("err");

  // A fetch asked for while a discard waits for its confirmation does nothing.
  t.send_keys({"D"});
  ASSERT_TRUE(t.wait_for_screen(" Confirm destructive operation ")) << t.screen();
  t.send_keys({"f"});
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(contains(t.screen(), " Confirm destructive operation ")) << t.screen();
  EXPECT_FALSE(contains(t.screen(), "· fetch ·")) << t.screen();
  t.send_keys({"n"});
  ASSERT_TRUE(t.wait_until([&] { return !contains(t.screen(), "Confirm destructive operation"); })) << t.screen();

  // Staging the marked row while the fetch runs is refused, and the refusal shows at once over the
  // running fetch; the fetch's result, newer, takes the row when it comes. Escape closes it.
  t.send_keys({"Space"});
  ASSERT_TRUE(press_until(t, "f", "RUNNING · fetch · slow")) << t.screen();
  t.send_keys({"s"});
  EXPECT_TRUE(t.wait_for_screen("A repository mutation is already queued or running.")) << t.screen();
  ASSERT_TRUE(t.wait_for_screen("SUCCESS · fetch · slow")) << t.screen();
  EXPECT_FALSE(contains(t.screen(), "A repository mutation is already queued or running.")) << t.screen();
  EXPECT_EQ(repo.git("diff --cached --name-only"), "");
  EXPECT_EQ(test::rev_parse(repo, "refs/remotes/slow/main"), test::rev_parse(seed, "HEAD"));
  t.send_keys({"Escape"});
  EXPECT_TRUE(t.wait_until([&] { return !contains(t.screen(), "SUCCESS · fetch · slow"); })) << t.screen();
  EXPECT_EQ(test::survivors(test::processes_with_argument(marker)), std::vector<int>{});
  quit(t, git);
}

}  // namespace
}  // namespace ovix::shell
