// The executor against real Git and real bare remotes on this machine (by path and file:// URL).
#include "git/remote/synchronization.hpp"

#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "git/command/repository_policy.hpp"
#include "git/repository/held_back.hpp"
#include "support/fake_program.hpp"
#include "support/local_remote.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"
#include "support/remote_servers.hpp"
#include "support/temp_dir.hpp"
#include "tasks/sync_job.hpp"

namespace ovix::git::remote {
namespace {

using repository::HeadState;
using test::GitRepo;
using test::LocalRemote;
using test::rev_parse;

HeadState head_of(const GitRepo& repo) { return HeadState{HeadState::Branch{"main", rev_parse(repo, "HEAD")}}; }

SyncRequest fetch_of(const GitRepo& repo, const std::string& remote) {
  return *SyncRequest::fetch(1, repo.path(), repo.path(), 1, head_of(repo), remote);
}

SyncRequest push_of(const GitRepo& repo, PushTarget target) {
  return *SyncRequest::push(1, repo.path(), repo.path(), 1, head_of(repo), std::move(target));
}

SyncRequest pull_of(const GitRepo& repo) {
  return *SyncRequest::pull(1, repo.path(), repo.path(), 1, head_of(repo),
                            ConfiguredUpstream{"origin", "refs/heads/main", {}, {}, {}, {}});
}

struct Run {
  SyncResult result;
  std::vector<std::string> progress;  // status texts, in order
};

Run run_sync(const SyncRequest& request, GitSettings settings = tasks::sync_git_settings(),
             const platform::CancelToken& cancel = {}, bool cancel_at_progress = false) {
  Run run;
  run.result = run_synchronization(request, settings, cancel, [&](const SyncProgress& p) {
    run.progress.push_back(sync_progress_text(p));
    if (cancel_at_progress && std::holds_alternative<SyncProgress::Reported>(p.value)) cancel.cancel();
  });
  return run;
}

const SyncOutcome& failed(const Run& run) {
  static const SyncOutcome none{};
  if (const auto* o = std::get_if<SyncOutcome>(&run.result)) return *o;
  ADD_FAILURE() << "the synchronisation succeeded";
  return none;
}

const PushReport& pushed(const Run& run) {
  static const PushReport none{};
  const auto* s = std::get_if<SyncSuccess>(&run.result);
  if (s != nullptr && s->push_report) return *s->push_report;
  ADD_FAILURE() << (s ? "no push report" : std::get<SyncOutcome>(run.result).message);
  return none;
}

TEST(Synchronization, FetchReportsProgressAndMovesTheTrackingRef) {
  LocalRemote remote;
  GitRepo a;
  GitRepo b;
  remote.add_clone(a, "origin", remote.path(), true);
  remote.add_clone(b, "origin", remote.file_url(), false);
  a.commit_file("big.txt", std::string(200000, 'x'), "big");
  a.sh("git push -q origin main");

  const auto run = run_sync(fetch_of(b, "origin"));
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(run.result)) << failed(run).message;
  EXPECT_EQ(std::get<SyncSuccess>(run.result), (SyncSuccess{fetch_of(b, "origin"), std::nullopt}));
  ASSERT_GE(run.progress.size(), 3u);
  EXPECT_EQ(run.progress.front(), "starting Git");
  EXPECT_EQ(run.progress.back(), "finalizing synchronization");
  EXPECT_EQ(rev_parse(b, "refs/remotes/origin/main"), rev_parse(a, "HEAD"));
}

TEST(Synchronization, PullFastForwardsAndRefusesDivergedHistory) {
  LocalRemote remote;
  GitRepo a;
  GitRepo b;
  remote.add_clone(a, "origin", remote.path(), true);
  remote.add_clone(b, "origin", remote.file_url(), false);
  a.commit_file("a.txt", "a\n", "from a");
  a.sh("git push -q origin main");

  const auto forward = run_sync(pull_of(b));
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(forward.result)) << failed(forward).message;
  EXPECT_EQ(forward.progress, (std::vector<std::string>{"starting Git", "finalizing synchronization"}));
  EXPECT_EQ(rev_parse(b, "HEAD"), rev_parse(a, "HEAD"));

  a.commit_file("a.txt", "a2\n", "again from a");
  a.sh("git push -q origin main");
  b.commit_file("b.txt", "b\n", "from b");
  b.sh("git config pull.ff only");
  const std::string before = rev_parse(b, "HEAD");
  const auto refused = run_sync(pull_of(b));
  const auto& o = failed(refused);
  EXPECT_EQ(o.failure_kind, GitFailureKind{GitFailureKind::Command{}});
  EXPECT_EQ(o.exit_code, 128);
  EXPECT_TRUE(o.message.ends_with("fatal: Not possible to fast-forward, aborting.")) << o.message;
  EXPECT_TRUE(o.local_state_may_have_changed);
  EXPECT_FALSE(o.outcome_uncertain);
  EXPECT_EQ(refused.progress, std::vector<std::string>{"starting Git"});  // no Finalizing on failure
  EXPECT_EQ(rev_parse(b, "HEAD"), before);
}

TEST(Synchronization, PushAcceptsRejectsAndForcesWithLease) {
  LocalRemote remote;
  GitRepo a;
  GitRepo b;
  a.commit_file("a.txt", "a\n", "one");
  a.sh("git remote add origin " + test::shell_quote(remote.file_url()));

  const auto first = run_sync(push_of(a, {"origin", "refs/heads/main", std::nullopt, true}));
  ASSERT_EQ(pushed(first).updates.size(), 1u);
  EXPECT_EQ(pushed(first).updates[0], (PushUpdate{"refs/heads/main", "refs/heads/main", "[new branch]", PushUpdateFlag::NewRef}));
  EXPECT_EQ(pushed(first).destination_url, remote.file_url());
  EXPECT_EQ(a.git("config branch.main.merge"), "refs/heads/main\n");
  EXPECT_EQ(first.progress.back(), "finalizing synchronization");

  remote.add_clone(b, "origin", remote.path(), false);
  b.commit_file("b.txt", "b\n", "from b");
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(run_sync(push_of(b, {"origin", "refs/heads/main", {}, false})).result));

  a.commit_file("a.txt", "a2\n", "from a");
  const auto rejected = run_sync(push_of(a, {"origin", "refs/heads/main", std::nullopt, false}));
  EXPECT_EQ(failed(rejected).failure_kind.debug_text(), "RejectedPush(NonFastForward)");
  EXPECT_EQ(failed(rejected).exit_code, 1);
  EXPECT_FALSE(failed(rejected).local_state_may_have_changed);
  EXPECT_EQ(rejected.progress, std::vector<std::string>{"starting Git"});

  const std::string stale = rev_parse(a, "HEAD~1");
  const auto lease_stale = run_sync(*SyncRequest::force_with_lease(
      2, push_of(a, {"origin", "refs/heads/main", stale, false})));
  EXPECT_EQ(failed(lease_stale).failure_kind.debug_text(), "RejectedPush(StaleLease)");
  EXPECT_EQ(rev_parse(remote.bare(), "main"), rev_parse(b, "HEAD"));

  a.sh("git fetch -q origin");
  const auto lease = run_sync(*SyncRequest::force_with_lease(
      3, push_of(a, {"origin", "refs/heads/main", rev_parse(a, "origin/main"), false})));
  ASSERT_EQ(pushed(lease).updates.size(), 1u);
  EXPECT_EQ(pushed(lease).updates[0].flag, PushUpdateFlag::ForcedUpdate);
  EXPECT_TRUE(pushed(lease).updates[0].summary.ends_with("(forced update)")) << pushed(lease).updates[0].summary;
  EXPECT_EQ(rev_parse(remote.bare(), "main"), rev_parse(a, "HEAD"));
}

TEST(Synchronization, RemoteHookRejectionKeepsOnlyRedactedWords) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  remote.bare().sh(
      "printf '#!/bin/sh\\necho \"https://bob:hunter2@example.invalid/x?token=SECRET\" >&2\\nexit 1\\n' "
      "> hooks/pre-receive && chmod +x hooks/pre-receive");
  a.commit_file("a.txt", "a\n", "refused");
  const auto run = run_sync(push_of(a, {"origin", "refs/heads/main", std::nullopt, false}));
  const auto& o = failed(run);
  EXPECT_EQ(o.failure_kind.debug_text(), "RejectedPush(RemoteRejected)");
  EXPECT_TRUE(o.diagnostics.contains("remote: https://example.invalid/x")) << o.diagnostics;
  for (const std::string secret : {"hunter2", "SECRET", "bob"}) {
    EXPECT_FALSE(o.diagnostics.contains(secret) || o.message.contains(secret)) << secret;
  }
}

TEST(Synchronization, UnreachableRemoteAndMissingCredentialsAreClassified) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  a.sh("git remote add gone " + test::shell_quote(remote.path() + "-missing"));
  const auto gone = run_sync(fetch_of(a, "gone"));
  EXPECT_EQ(failed(gone).failure_kind, GitFailureKind{GitFailureKind::Command{}});
  EXPECT_EQ(failed(gone).exit_code, 128);
  EXPECT_TRUE(failed(gone).message.contains("does not appear to be a git repository")) << failed(gone).message;

  // A Git that asks for a password it cannot prompt for, as an HTTPS remote without
  // credentials does; every other call (the HEAD check) reaches the real Git.
  test::TempDir dir;
  const auto fake = test::write_script(
      dir, "git",
      "case \" $* \" in *' fetch '*|*' push '*) echo \"fatal: could not read Username for "
      "'https://tok:x@host.invalid/r.git?access_token=SECRET': terminal prompts disabled\" >&2; exit 128;; esac\n"
      "exec git \"$@\"\n");
  GitSettings settings = tasks::sync_git_settings();
  settings.program = fake.string();
  const std::string expected =
      "fatal: could not read Username for 'https://host.invalid/r.git': terminal prompts disabled";
  for (const auto& request : {fetch_of(a, "origin"), push_of(a, {"origin", "refs/heads/main", {}, false})}) {
    const auto run = run_sync(request, settings);
    const auto& o = failed(run);
    EXPECT_EQ(o.failure_kind, GitFailureKind{GitFailureKind::CredentialsRequired{}});
    EXPECT_EQ(o.message, expected);
    EXPECT_EQ(o.diagnostics, expected + "\n");
    EXPECT_EQ(o.exit_code, 128);
    EXPECT_EQ(o.outcome_uncertain, request.kind != SyncKind::Fetch);
  }
}

TEST(Synchronization, HttpRemoteAsksForCredentialsAndTakesTheRightOnes) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  remote.bare().sh("git config http.receivepack true");
  const std::filesystem::path bare = remote.bare().path();
  test::HttpGitServer server(bare.parent_path().string(), "alice", "s3cret");
  const std::string relative = bare.filename().string();
  const std::string plain = server.url(relative);
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());

  // Nobody to ask for the user name: refused before anything moved, uncertain only for a push.
  a.sh("git remote add anonymous " + test::shell_quote(plain));
  for (const auto& request : {fetch_of(a, "anonymous"), push_of(a, {"anonymous", "refs/heads/main", {}, false})}) {
    const auto run = run_sync(request);
    const auto& o = failed(run);
    EXPECT_EQ(o.failure_kind, GitFailureKind{GitFailureKind::CredentialsRequired{}});
    EXPECT_EQ(o.message, "fatal: could not read Username for '" + origin + "': terminal prompts disabled");
    EXPECT_EQ(o.exit_code, 128);
    EXPECT_EQ(o.outcome_uncertain, request.kind != SyncKind::Fetch);
  }

  // A wrong password: refused, and neither the password nor the query's token is shown.
  a.sh("git remote add wrong " + test::shell_quote(server.url(relative + "?token=SECRET", "alice:wrong")));
  const auto wrong = run_sync(fetch_of(a, "wrong"));
  EXPECT_EQ(failed(wrong).failure_kind, GitFailureKind{GitFailureKind::CredentialsRequired{}});
  for (const std::string secret : {"wrong", "SECRET"}) {
    EXPECT_FALSE(failed(wrong).message.contains(secret) || failed(wrong).diagnostics.contains(secret))
        << failed(wrong).message;
  }

  // The right user info in the URL: fetch and push go through, the destination shown without it.
  a.sh("git remote add right " + test::shell_quote(server.url(relative, "alice:s3cret")));
  const auto fetched = run_sync(fetch_of(a, "right"));
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(fetched.result)) << failed(fetched).message;
  EXPECT_EQ(rev_parse(a, "refs/remotes/right/main"), rev_parse(remote.bare(), "main"));
  a.commit_file("h.txt", "over http\n", "over http");
  const auto run = run_sync(push_of(a, {"right", "refs/heads/main", {}, false}));
  ASSERT_EQ(pushed(run).updates.size(), 1u);
  EXPECT_EQ(pushed(run).updates[0].flag, PushUpdateFlag::FastForward);
  EXPECT_EQ(pushed(run).destination_url, plain);
  EXPECT_EQ(rev_parse(remote.bare(), "main"), rev_parse(a, "HEAD"));
}

TEST(Synchronization, SshHostKeyAndRefusedKeyAreClassified) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  a.sh("git remote add far " + test::shell_quote("ssh://fakehost" + remote.path()));
  test::FakeSsh ssh(test::FakeSsh::Mode::Hostkey);
  struct Case {
    test::FakeSsh::Mode mode;
    GitFailureKind kind;
  };
  for (const auto& c : {Case{test::FakeSsh::Mode::Hostkey, {GitFailureKind::SshHostVerificationRequired{}}},
                        Case{test::FakeSsh::Mode::Denied, {GitFailureKind::CredentialsRequired{}}}}) {
    ssh.set_mode(c.mode);
    const auto run = run_sync(fetch_of(a, "far"));
    EXPECT_EQ(failed(run).failure_kind, c.kind) << failed(run).message;
    EXPECT_EQ(failed(run).exit_code, 128);
  }
  EXPECT_TRUE(ssh.calls().contains("-oBatchMode=yes")) << ssh.calls();

  // Served: the same remote answers through the stand-in.
  ssh.set_mode(test::FakeSsh::Mode::Serve);
  const auto served = run_sync(fetch_of(a, "far"));
  ASSERT_TRUE(std::holds_alternative<SyncSuccess>(served.result)) << failed(served).message;
  EXPECT_EQ(rev_parse(a, "refs/remotes/far/main"), rev_parse(remote.bare(), "main"));
}

TEST(Synchronization, MovedHeadStopsBeforeAnyRemoteCommand) {
  LocalRemote remote;
  GitRepo a;
  remote.add_clone(a, "origin", remote.path(), true);
  const auto request = push_of(a, {"origin", "refs/heads/main", std::nullopt, false});
  const std::string planned = rev_parse(a, "HEAD");
  a.sh("git commit -q --allow-empty -m moved");
  test::RecordingGit recording;
  GitSettings settings = tasks::sync_git_settings();
  settings.program = recording.program();
  const auto run = run_sync(request, settings);
  const auto& o = failed(run);
  EXPECT_EQ(o.failure_kind, GitFailureKind{GitFailureKind::StaleRequest{}});
  EXPECT_EQ(o.message, "HEAD changed before synchronization (expected branch main at " + planned +
                           ", found branch main at " + rev_parse(a, "HEAD") + "); refresh required");
  const auto calls = recording.calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"--no-optional-locks", "-C", a.path().string(), "status",
                                                "--porcelain=v2", "--branch", "-z", "--untracked-files=no"}));
}

TEST(Synchronization, CancelledOrTimedOutFetchLeavesNoRefsNorProcesses) {
  LocalRemote remote;
  GitRepo a;
  GitRepo b;
  remote.add_clone(a, "origin", remote.path(), true);
  b.commit_file("b.txt", "b\n", "own");
  const std::string marker = "29.731";
  remote.add_slow_remote(b, "slow", marker);

  const auto cancelled = run_sync(fetch_of(b, "slow"), tasks::sync_git_settings(), {}, true);
  EXPECT_EQ(cancelled.progress,
            (std::vector<std::string>{"starting Git", "Receiving objects 45% (450/1000)"}));
  const auto& o = failed(cancelled);
  EXPECT_EQ(o.failure_kind, GitFailureKind{GitFailureKind::Cancelled{}});
  EXPECT_EQ(o.message, "fetch was cancelled; no success was recorded");
  EXPECT_TRUE(o.local_state_may_have_changed);
  EXPECT_FALSE(o.outcome_uncertain);
  EXPECT_EQ(b.git("for-each-ref refs/remotes/slow"), "");
  EXPECT_EQ(test::survivors(test::processes_with_argument(marker)), std::vector<int>{});

  GitSettings short_run = tasks::sync_git_settings();
  short_run.timeout = std::chrono::seconds(1);
  const auto timed_out = run_sync(fetch_of(b, "slow"), short_run);
  EXPECT_EQ(failed(timed_out).message, "fetch timed out after 1s; no success was recorded");
  EXPECT_EQ(test::survivors(test::processes_with_argument(marker)), std::vector<int>{});
}

// Stopped while Git receives a pack, by a cancel, by the time limit or by a signal from outside,
// the fetch leaves none of that pack in the repository.
TEST(Synchronization, StoppedFetchLeavesNoTemporaryPack) {
  LocalRemote remote;
  remote.add_random_files(150, 100 * 1000);
  enum class Stop { Cancel, TimeLimit, Signal };
  struct Case {
    const char* what;
    Stop stop;
    std::string message;
  };
  const Case cases[] = {
      {"cancelled", Stop::Cancel, "fetch was cancelled; no success was recorded"},
      {"timed out", Stop::TimeLimit, "fetch timed out after 6s; no success was recorded"},
      {"terminated", Stop::Signal, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo b;
    b.commit_file("b.txt", "b\n", "own");
    remote.add_throttled_remote(b, "big");
    GitSettings settings = tasks::sync_git_settings();
    if (c.stop == Stop::TimeLimit) settings.timeout = std::chrono::seconds(6);
    platform::CancelToken token;
    std::atomic<bool> done = false;
    bool saw_pack = false;
    std::thread watcher([&] {
      while (!done && !saw_pack) {
        saw_pack = !test::temporary_packs(b).empty();
        if (saw_pack && c.stop == Stop::Cancel) token.cancel();
        // Git's fetch itself, as a signal meant for it alone would end it.
        if (saw_pack && c.stop == Stop::Signal) {
          for (int pid : test::processes_with_argument(b.path().string())) ::kill(pid, SIGTERM);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const auto stopped = run_sync(fetch_of(b, "big"), settings, token);
    done = true;
    watcher.join();
    EXPECT_TRUE(saw_pack);
    if (c.stop == Stop::Signal) {
      // Git ended by the signal, not by ovix.
      EXPECT_EQ(failed(stopped).exit_code, std::nullopt);
      EXPECT_NE(failed(stopped).failure_kind, GitFailureKind{GitFailureKind::Cancelled{}});
    } else {
      EXPECT_EQ(failed(stopped).message, c.message);
    }
    EXPECT_EQ(test::temporary_packs(b), std::vector<std::string>{});
  }
}

// A clone whose own configuration names an upload-pack, a receive-pack and an `ext::` remote (Git
// told to allow it), each a script that appends its name to one marker file: while the settings
// the repository's listing holds back are in force none runs, and the ext remote is refused in
// words that say how to allow it; without them Git runs each as configured.
TEST(Synchronization, TransportProgramsTheRepositoryNamesWaitForTrust) {
  LocalRemote remote;
  GitRepo a;
  GitRepo b;
  test::TempDir marks;
  remote.add_clone(a, "origin", remote.path(), true);
  remote.add_clone(b, "origin", remote.file_url(), false);
  const auto log = marks.path() / "ran";
  const auto script = [&](const std::string& name, const std::string& then) {
    marks.write(name, "#!/bin/sh\necho " + name + " >> '" + log.string() + "'\n" + then + "\n");
    std::filesystem::permissions(marks.path() / name, std::filesystem::perms::owner_all);
    return (marks.path() / name).string();
  };
  const auto ran = [&] {
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  b.sh("git config remote.origin.uploadpack " + test::shell_quote(script("upload", "exec git-upload-pack \"$@\"")) +
       " && git config remote.origin.receivepack " +
       test::shell_quote(script("receive", "exec git-receive-pack \"$@\"")) + " && git remote add ext " +
       test::shell_quote("ext::" + script("ext", "exit 1") + " %S") + " && git config protocol.ext.allow always");

  const auto held = repository::read_held_back(tasks::sync_git_settings(), {}, b.path());
  ASSERT_TRUE(held.has_value()) << held.error().display();
  EXPECT_EQ(held->sync_overrides, (std::vector<ConfigOverride>{{"protocol.ext.allow", "never"}}));
  EXPECT_EQ(held->transport_commands, (std::vector<ConfigOverride>{{"remote.origin.uploadpack", "git-upload-pack"},
                                                                   {"remote.origin.receivepack", "git-receive-pack"}}));
  // As the repository load tells the runner while the repository is untrusted.
  command::set_repository_policy(
      b.path(), {.trusted = false, .read_overrides = held->overrides, .sync_overrides = held->sync_overrides},
      command::start_policy_load());
  const auto held_back = [&](SyncRequest request) {
    request.hold_back(*held);
    return request;
  };
  a.commit_file("a.txt", "a\n", "from a");
  a.sh("git push -q origin main");

  const auto fetched = run_sync(held_back(fetch_of(b, "origin")));
  EXPECT_TRUE(std::holds_alternative<SyncSuccess>(fetched.result)) << failed(fetched).message;
  const auto pulled = run_sync(held_back(pull_of(b)));
  EXPECT_TRUE(std::holds_alternative<SyncSuccess>(pulled.result)) << failed(pulled).message;
  EXPECT_EQ(rev_parse(b, "HEAD"), rev_parse(a, "HEAD"));
  b.commit_file("b.txt", "b\n", "from b");
  EXPECT_EQ(pushed(run_sync(held_back(push_of(b, {"origin", "refs/heads/main", std::nullopt, false})))).updates.size(),
            1u);
  const auto ext_fetch = run_sync(held_back(fetch_of(b, "ext")));
  EXPECT_EQ(failed(ext_fetch).message,
            "Fetch refused: the remote uses the ext transport, which runs a program the repository names; trust the "
            "repository (t) to allow it.");
  EXPECT_EQ(failed(ext_fetch).failure_kind, GitFailureKind{GitFailureKind::Command{}});
  EXPECT_FALSE(failed(ext_fetch).local_state_may_have_changed);
  const auto ext_push = run_sync(held_back(push_of(b, {"ext", "refs/heads/main", std::nullopt, false})));
  EXPECT_TRUE(failed(ext_push).message.starts_with("Push refused: the remote uses the ext transport"))
      << failed(ext_push).message;
  EXPECT_FALSE(failed(ext_push).outcome_uncertain);
  EXPECT_EQ(ran(), "");

  // Trusted: Git runs what the repository names.
  command::set_repository_policy(b.path(), {.trusted = true}, command::start_policy_load());
  EXPECT_TRUE(std::holds_alternative<SyncSuccess>(run_sync(fetch_of(b, "origin")).result));
  b.commit_file("b.txt", "b2\n", "from b again");
  EXPECT_EQ(pushed(run_sync(push_of(b, {"origin", "refs/heads/main", std::nullopt, false}))).updates.size(), 1u);
  EXPECT_NE(failed(run_sync(fetch_of(b, "ext"))).message.find("fatal"), std::string::npos);
  EXPECT_EQ(ran(), "upload\nreceive\next\n");
}

}  // namespace
}  // namespace ovix::git::remote

// The executor is what the synchronisation job body calls.
static_assert(std::is_constructible_v<ovix::tasks::SyncService, decltype(&ovix::git::remote::run_synchronization)>);
