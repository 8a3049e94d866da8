/*
 * Runs switch, delete and create requests for branches through run_mutation on throwaway
 * repositories and checks the outcome, the reported stages, the Git calls made and the refs left
 * behind. A test first plans: it reads branch and HEAD ids from a Repo and builds a request. It
 * may then change the repository, so that the request is stale, before execute runs it. Where the
 * calls matter, RecordingGit takes the place of the program and can report another version or run
 * a shell line ahead of a call. Tests that depend on what the installed Git supports skip
 * themselves.
 */
#include "git/mutation/branch_mutation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "git/mutation/run_mutation.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::mutation {
namespace {

using repository::HeadState;
using Calls = std::vector<std::vector<std::string>>;

std::string chomp(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// The Git on PATH, as the executor reads it.
std::optional<GitVersion> installed_git() {
  platform::CancelToken cancel;
  auto ran = run(mutation_settings(), GitCommand::make(".", {"version"}), cancel);
  // A failed run and a version text that cannot be read both end as nullopt, so a test that needs
  // the version has to check it first.
  return ran ? parse_git_version(ran->stdout_bytes) : std::nullopt;
}

// 3.0 passes on its major alone, 2.46 on both numbers, and 2.45 fails. An unknown version counts
// as no support, which skips the attaching test.
bool installed_git_attaches() {
  auto version = installed_git();
  return version && (version->major > 2 || (version->major == 2 && version->minor >= 46));
}

BranchRef branch_ref(const std::string& name, std::string id) {
  BranchRef branch;
  branch.full_name = "refs/heads/" + name;
  branch.name = name;
  branch.id = std::move(id);
  return branch;
}

// A repository with main two commits deep and `feature` one commit ahead of main's first.
struct Repo {
  // `feature` forks from `first`, so neither tip contains the other: feature counts as unmerged
  // while HEAD is on main, and a branch at HEAD~1 counts as merged. The file f exists on feature
  // alone.
  test::GitRepo repo;
  std::string first;
  std::string main_tip;
  std::string feature_tip;

  // HEAD~1 is `first` at this point. The final switch back matters, since head() and the tests
  // assume that HEAD is on main.
  Repo() {
    first = repo.commit_file("a", "1\n", "one");
    main_tip = repo.commit_file("a", "2\n", "two");
    repo.sh(
        "git switch -q -c feature HEAD~1 && printf f > f && git add f && git commit -qm feature && "
        "git switch -q main");
    feature_tip = head_of("feature");
  }

  std::string head_of(const std::string& rev) const { return chomp(repo.git("rev-parse " + rev)); }
  // Names main without looking, so it is right just while HEAD is on main. The id is read at the
  // time of the call: take it before the repository is moved to get the planned HEAD.
  HeadState head() const { return HeadState{HeadState::Branch{"main", head_of("HEAD")}}; }
  BranchRef branch(const std::string& name) const { return branch_ref(name, head_of("refs/heads/" + name)); }
  // The echo adds the exit status and keeps the script from failing on a detached HEAD. On main
  // the result is "refs/heads/main\n0"; when detached, `-q` prints nothing and just "1" is left.
  std::string symbolic_head() const { return chomp(repo.sh("git symbolic-ref -q HEAD; echo $?")); }
};

struct Executed {
  MutationResult result;
  std::vector<MutationStage> stages;

  // Valid after a failure alone: std::get throws when the run succeeded. Messages streamed after a
  // succeeded() check may call it, as gtest evaluates them when the check has failed.
  const MutationOutcome& outcome() const { return std::get<MutationOutcome>(result); }
  bool succeeded() const { return std::holds_alternative<MutationSuccess>(result); }
};

// Runs the request to its end with the given Git program and gathers the stages on the way. The
// callback holds a reference to the local `executed`, so it must not be called once this function
// has returned; an event other than Progress would make std::get throw.
Executed execute(const MutationRequest& request, const std::string& program) {
  Executed executed;
  auto progress = MutationProgress::for_request(request, [&](MutationTaskEvent event) {
    executed.stages.push_back(std::get<MutationTaskEvent::Progress>(event.value).stage);
  });
  auto settings = mutation_settings();
  settings.program = program;
  executed.result = run_mutation(request, settings, platform::CancelToken(), progress);
  return executed;
}

// A recorded call starts with --no-optional-locks, -C and the path, which puts the subcommand at
// index 3. A shorter call yields an empty name instead of a read past its end.
std::vector<std::string> subcommands(const Calls& calls) {
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.size() > 3 ? call[3] : "");
  return names;
}

MutationRequest switch_to(const Repo& r, BranchRef branch) {
  return MutationRequest::switch_branch(1, r.repo.path(), r.repo.path(), r.head(), std::move(branch));
}

MutationRequest delete_of(const Repo& r, BranchRef branch, HeadState head) {
  return MutationRequest::delete_branch(1, r.repo.path(), r.repo.path(), std::move(head), std::move(branch));
}

// The run ended in its checks, before the stage in which refs may change.
const std::vector<MutationStage> kChecksOnly = {MutationStage::VerifyingExactScope};
// The second stage was entered, which says nothing about success: a refused transaction reports
// the same two stages.
const std::vector<MutationStage> kApplied = {MutationStage::VerifyingExactScope, MutationStage::ApplyingMutation};

// A number may carry one leading plus, so "+2.+46" is 2.46 and "++2.46" is unknown. 4294967295 is
// the largest 32-bit unsigned value; one more has to give unknown rather than wrap round to 0.
TEST(GitVersionText, ParsedOrUnknown) {
  struct Case {
    std::string text;
    std::optional<GitVersion> version;
  } cases[] = {
      {"git version 2.39.5\n", GitVersion{2, 39}},
      {"git version 2.46.0.windows.1\n", GitVersion{2, 46}},
      {"  git version 3.0.0 (Apple Git-1)\r\n", GitVersion{3, 0}},
      {"git version +2.+46\n", GitVersion{2, 46}},
      {"git version 2.46rc0", std::nullopt},  // a minor with letters
      {"git version 4294967295.4294967295", GitVersion{4294967295u, 4294967295u}},
      {"git version 4294967296.0", std::nullopt},
      {"git version 2", std::nullopt},
      {"git version 2.", std::nullopt},
      {"git version .46", std::nullopt},
      {"git version -2.46", std::nullopt},
      {"git version ++2.46", std::nullopt},
      {"git version\u00a02.46", std::nullopt},   // the prefix ends in a plain space
      {"git version 2\u00a0.46", std::nullopt},  // the word ends at any white space
      {"git  version 2.46", std::nullopt},
      {"hello", std::nullopt},
      {"", std::nullopt},
      {"git version 2.46\xff", std::nullopt},  // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(parse_git_version(c.text), c.version) << c.text;
}

TEST(BranchScripts, ExactLines) {
  const BranchRef branch = branch_ref("x y", "1111111111111111111111111111111111111111");
  // The update names the same id as new and old value: it leaves the branch as it is but makes the
  // transaction fail if the branch has moved. The `oid` part asks the same of the detached HEAD.
  // `option no-deref` covers just the next command, hence its second appearance.
  EXPECT_EQ(attach_script(branch),
            "start\n"
            "option no-deref\n"
            "update refs/heads/x y 1111111111111111111111111111111111111111 1111111111111111111111111111111111111111\n"
            "option no-deref\n"
            "symref-update HEAD refs/heads/x y oid 1111111111111111111111111111111111111111\n"
            "prepare\n"
            "commit\n");
  // HEAD is verified in the same transaction that deletes the branch, so a change to either one
  // cancels the deletion.
  EXPECT_EQ(delete_script(branch, "2222"),
            "start\n"
            "verify HEAD 2222\n"
            "option no-deref\n"
            "delete refs/heads/x y 1111111111111111111111111111111111111111\n"
            "prepare\n"
            "commit\n");
  // The message starts from the commit and not from the old branch, since HEAD is already detached
  // at that commit when it is attached.
  EXPECT_EQ(attach_reflog_message(branch), "checkout: moving from 1111111111111111111111111111111111111111 to x y");
  EXPECT_EQ(short_oid("1234567890"), "1234567");
  EXPECT_EQ(short_oid("12345"), "12345");
}

// Every version text through a fake Git: a refusal runs nothing after `version`; a version that
// passes reaches the identity check, which a stale branch ends before anything changes.
TEST(SwitchBranch, VersionGate) {
  const std::string unknown =
      "could not determine whether Git supports transactional symbolic-ref updates; the worktree was not changed";
  struct Case {
    std::string version;
    std::optional<std::string> refusal;  // none: the gate passes
  } cases[] = {
      {"git version 2.45.2\n",
       "exact named branch switching requires Git 2.46 or newer; found 2.45; the worktree was not changed"},
      {"git version 1.99.0\n",
       "exact named branch switching requires Git 2.46 or newer; found 1.99; the worktree was not changed"},
      {"git version 2\n", unknown},
      {"hello\n", unknown},
      {"git version 2.46\xff\xfe\n", unknown},
      {"git version 2.46.0\n", std::nullopt},
      {"git version 2.46.0.windows.1\n", std::nullopt},
      {"git version 3.0.0\n", std::nullopt},
      {"git version +2.+46\n", std::nullopt},
  };
  Repo r;
  auto moved = r.branch("feature");
  // feature really points one commit further, so this id is stale and a row that passes the gate
  // stops at the identity check.
  moved.id = r.first;
  for (const auto& c : cases) {
    test::RecordingGit git({.version = c.version});
    auto executed = execute(switch_to(r, moved), git.program());
    EXPECT_EQ(executed.stages, kChecksOnly);
    const auto& outcome = executed.outcome();
    EXPECT_FALSE(outcome.may_have_changed);
    if (c.refusal) {
      EXPECT_EQ(outcome.failure_class, MutationFailureClass::UnsupportedCapability) << c.version;
      EXPECT_EQ(outcome.message, *c.refusal);
      EXPECT_EQ(subcommands(git.calls()), std::vector<std::string>{"version"});
    } else {
      EXPECT_EQ(outcome.failure_class, MutationFailureClass::StaleIdentityCheck) << c.version;
      EXPECT_EQ(outcome.message, "branch identity changed; refresh before retrying");
      EXPECT_EQ(subcommands(git.calls()), (std::vector<std::string>{"version", "rev-parse"}));
    }
  }
  EXPECT_EQ(r.symbolic_head(), "refs/heads/main\n0");
}

TEST(SwitchBranch, InstalledGitBelowTheGateChangesNothing) {
  auto version = installed_git();
  ASSERT_TRUE(version);
  if (installed_git_attaches()) GTEST_SKIP() << "the installed Git supports transactional symbolic-ref updates";
  Repo r;
  // An unstaged edit and a staged new file: a checkout or reset that lost either would show up as
  // a different status afterwards.
  r.repo.sh("printf dirty > a && printf s > s && git add s");
  const std::string status = r.repo.git("status --porcelain");
  test::RecordingGit git;
  auto executed = execute(switch_to(r, r.branch("feature")), git.program());
  const auto& outcome = executed.outcome();
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::UnsupportedCapability);
  EXPECT_EQ(outcome.message, "exact named branch switching requires Git 2.46 or newer; found " +
                                 std::to_string(version->major) + "." + std::to_string(version->minor) +
                                 "; the worktree was not changed");
  EXPECT_FALSE(outcome.may_have_changed);
  EXPECT_EQ(subcommands(git.calls()), std::vector<std::string>{"version"});
  EXPECT_EQ(r.symbolic_head(), "refs/heads/main\n0");
  EXPECT_EQ(r.repo.git("status --porcelain"), status);
}

TEST(SwitchBranch, AttachesWithAGitThatSupportsIt) {
  if (!installed_git_attaches()) GTEST_SKIP() << "the installed Git is older than 2.46";
  Repo r;
  auto executed = execute(switch_to(r, r.branch("feature")), "git");
  ASSERT_TRUE(executed.succeeded()) << executed.outcome().message << executed.outcome().diagnostics;
  EXPECT_EQ(executed.stages, kApplied);
  EXPECT_EQ(r.symbolic_head(), "refs/heads/feature\n0");
  EXPECT_EQ(r.head_of("HEAD"), r.feature_tip);
  // The newest entry comes from the attach, not from the detach before it: it starts at feature's
  // tip, where HEAD already stood, and not at main's.
  EXPECT_EQ(r.repo.git("reflog -1 --format=%gs HEAD"), "checkout: moving from " + r.feature_tip + " to feature\n");
}

// A fake that claims 2.46 in front of an older real Git reaches the real transaction, which
// the older Git refuses: the safe-detached path, for real.
TEST(SwitchBranch, RefusedTransactionLeavesHeadDetachedAtTheBranch) {
  if (installed_git_attaches()) GTEST_SKIP() << "the installed Git would complete the transaction";
  Repo r;
  test::RecordingGit git({.version = "git version 2.46.0\n", .record_stdin = true});
  auto executed = execute(switch_to(r, r.branch("feature")), git.program());
  EXPECT_EQ(executed.stages, kApplied);
  const auto& outcome = executed.outcome();
  const std::string oid7 = r.feature_tip.substr(0, 7);
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::SafeDetached);
  EXPECT_EQ(outcome.message, "the branch could not be atomically attached; HEAD remains safely detached at " + oid7 +
                                 " and never attached to a moved branch");
  EXPECT_EQ(outcome.exit_code, 128);
  EXPECT_NE(outcome.diagnostics.find("unknown command: symref-update"), std::string::npos) << outcome.diagnostics;
  EXPECT_TRUE(outcome.may_have_changed);
  EXPECT_EQ(r.symbolic_head(), "1");
  EXPECT_EQ(r.head_of("HEAD"), r.feature_tip);
  EXPECT_EQ(r.head_of("feature"), r.feature_tip);

  const auto calls = git.calls();
  // The worktrees are asked for twice, before the detach and again between the detach and the
  // transaction, to catch a checkout that appears in the meantime.
  EXPECT_EQ(subcommands(calls), (std::vector<std::string>{"version", "rev-parse", "symbolic-ref", "worktree", "switch",
                                                          "worktree", "update-ref"}));
  // The switch is given the commit id and not the name, so a branch that moves at this moment
  // cannot change what is checked out.
  EXPECT_EQ(calls[4], (std::vector<std::string>{"--no-optional-locks", "-C", r.repo.path().string(), "switch",
                                                "--detach", "--no-guess", r.feature_tip}));
  const auto f = r.feature_tip;
  EXPECT_EQ(calls[6], (std::vector<std::string>{"--no-optional-locks", "-C", r.repo.path().string(), "update-ref", "-m",
                                                "checkout: moving from " + f + " to feature", "--stdin"}));
  // The transaction was the last call, so its input is the last one recorded. The branch id stands
  // in it three times: as new value, as expected old value and as the id HEAD must hold.
  EXPECT_EQ(git.stdins().back(), "start\noption no-deref\nupdate refs/heads/feature " + f + " " + f +
                                     "\noption no-deref\nsymref-update HEAD refs/heads/feature oid " + f +
                                     "\nprepare\ncommit\n");
}

TEST(SwitchBranch, RefusedBeforeHeadIsTouched) {
  struct Case {
    const char* name;
    std::string between;  // run after planning
    MutationFailureClass failure_class;
    const char* message;
  } cases[] = {
      {"moved", "git branch -f feature HEAD~1", MutationFailureClass::StaleIdentityCheck,
       "branch identity changed; refresh before retrying"},
      {"deleted", "git branch -D -q feature", MutationFailureClass::StaleIdentityCheck,
       "branch identity changed; refresh before retrying"},
      {"elsewhere", "git worktree add -q \"$PWD-other\" feature", MutationFailureClass::Rejected,
       "branch is checked out by a worktree; safe deletion was refused"},
      {"symbolic", "git update-ref -d refs/heads/feature && git symbolic-ref refs/heads/feature refs/heads/side",
       MutationFailureClass::Rejected, "symbolic local branch refs are unsupported; no ref was changed"},
  };
  for (const auto& c : cases) {
    Repo r;
    // Has to come before the shell line below, so that the request holds the state which the row
    // then changes.
    auto request = switch_to(r, r.branch("feature"));
    // The symbolic ref resolves to the same commit, so only the symbolic check can catch it.
    r.repo.sh("git branch side feature && " + c.between);
    test::RecordingGit git({.version = "git version 2.46.0\n"});
    auto executed = execute(request, git.program());
    const auto& outcome = executed.outcome();
    EXPECT_EQ(outcome.failure_class, c.failure_class) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    EXPECT_FALSE(outcome.may_have_changed) << c.name;
    EXPECT_EQ(executed.stages, kChecksOnly) << c.name;
    const auto names = subcommands(git.calls());
    EXPECT_EQ(std::ranges::count(names, "switch"), 0) << c.name;
    EXPECT_EQ(r.symbolic_head(), "refs/heads/main\n0") << c.name;
    // The worktree of the "elsewhere" row lies beside the repository folder, not inside it, so it
    // is removed by hand. The other rows have nothing at this path, which remove_all accepts.
    std::filesystem::remove_all(r.repo.path().string() + "-other");
  }
}

TEST(SwitchBranch, WorktreeAppearingAfterTheDetachLeavesHeadDetached) {
  Repo r;
  const std::string other = r.repo.path().string() + "-other";
  // Call 6 is the second worktree query, after the detach in call 5. `$3` is the path behind -C,
  // so the real repository gains a worktree on feature just before the query runs.
  test::RecordingGit git({.version = "git version 2.46.0\n",
                          .before = "[ \"$n\" = 6 ] && git -C \"$3\" worktree add -q " + other + " feature\n"});
  auto executed = execute(switch_to(r, r.branch("feature")), git.program());
  const auto& outcome = executed.outcome();
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::SafeDetached);
  EXPECT_EQ(outcome.message,
            "branch is checked out by a worktree; safe deletion was refused; HEAD remains safely "
            "detached at " +
                r.feature_tip.substr(0, 7));
  EXPECT_TRUE(outcome.may_have_changed);
  EXPECT_EQ(subcommands(git.calls()),
            (std::vector<std::string>{"version", "rev-parse", "symbolic-ref", "worktree", "switch", "worktree"}));
  EXPECT_EQ(r.symbolic_head(), "1");
  EXPECT_EQ(r.head_of("HEAD"), r.feature_tip);
  std::filesystem::remove_all(other);
}

// Git's own switch refuses to overwrite local changes; HEAD stays where it was.
TEST(SwitchBranch, ASwitchThatWouldLoseChangesIsRefusedByGit) {
  Repo r;
  r.repo.sh("printf mine > f");  // untracked here, tracked on feature
  test::RecordingGit git({.version = "git version 2.46.0\n"});
  auto executed = execute(switch_to(r, r.branch("feature")), git.program());
  const auto& outcome = executed.outcome();
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::Command);
  // Reported as a possible change although HEAD and the file stayed put: once the switch command
  // itself has failed, the result does not vouch for the worktree.
  EXPECT_TRUE(outcome.may_have_changed);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_NE(outcome.diagnostics.find("would be overwritten"), std::string::npos) << outcome.diagnostics;
  EXPECT_EQ(r.symbolic_head(), "refs/heads/main\n0");
  EXPECT_EQ(r.repo.dir().read("f"), "mine");
}

TEST(DeleteBranch, ChecksAndTheCompareAndSwap) {
  struct Case {
    const char* name;
    std::string setup;    // before planning
    std::string branch;   // the branch to delete
    std::string between;  // after planning
    bool unborn_head = false;
    std::optional<MutationFailureClass> failure_class;  // none: deleted
    std::string message;
    // Present where a Git command's own exit decided the row, 1 for the unmerged branch and 128
    // for the failed transaction; the other refusals have none.
    std::optional<std::int32_t> exit_code;
    std::string diagnostics;  // a part of them
  } cases[] = {
      {"merged", "git branch merged HEAD~1", "merged", "", false, std::nullopt, "", std::nullopt, ""},
      {"unmerged", "", "feature", "", false, MutationFailureClass::Rejected,
       "branch tip is not fully merged into current HEAD; force deletion is unavailable", 1, ""},
      {"head moved", "git branch merged HEAD~1", "merged", "git commit -q --allow-empty -m x", false,
       MutationFailureClass::StaleIdentityCheck,
       "branch or HEAD changed during compare-and-swap deletion; no ref was deleted", 128, "cannot lock ref 'HEAD'"},
      {"branch moved", "git branch merged HEAD~1", "merged", "git branch -f merged HEAD", false,
       MutationFailureClass::StaleIdentityCheck, "branch identity changed; refresh before retrying", std::nullopt, ""},
      {"symbolic", "git symbolic-ref refs/heads/alias refs/heads/main", "alias", "", false,
       MutationFailureClass::Rejected, "symbolic local branch refs are unsupported; no ref was changed", std::nullopt,
       ""},
      {"checked out", "", "main", "", false, MutationFailureClass::Rejected,
       "branch is checked out by a worktree; safe deletion was refused", std::nullopt, ""},
      {"unborn head", "git branch merged HEAD~1", "merged", "", true, MutationFailureClass::Rejected,
       "a branch cannot be safely deleted before HEAD has a commit", std::nullopt, ""},
      {"dash name", "git update-ref refs/heads/-d HEAD~1", "-d", "", false, std::nullopt, "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    Repo r;
    if (!c.setup.empty()) r.repo.sh(c.setup);
    auto branch = r.branch(c.branch);
    // Kept for the script comparison at the end; after `between` has run, r.head() could give
    // another commit.
    const auto planned_head = r.head();
    auto request = delete_of(r, branch, c.unborn_head ? HeadState{HeadState::Unborn{"main"}} : planned_head);
    if (!c.between.empty()) r.repo.sh(c.between);
    test::RecordingGit git({.record_stdin = true});
    auto executed = execute(request, git.program());
    // `--verify` takes the full ref name as it stands, with no matching by the last part, and `||
    // true` keeps a missing ref from failing the script.
    const bool exists = r.repo.sh("git show-ref -q --verify " + branch.full_name + " && echo yes || true") == "yes\n";
    if (!c.failure_class) {
      EXPECT_TRUE(executed.succeeded()) << c.name << ": " << executed.outcome().message;
      EXPECT_EQ(executed.stages, kApplied);
      EXPECT_FALSE(exists) << c.name;
      continue;
    }
    ASSERT_FALSE(executed.succeeded()) << c.name;
    const auto& outcome = executed.outcome();
    EXPECT_EQ(outcome.failure_class, *c.failure_class) << c.name;
    EXPECT_EQ(outcome.message, c.message) << c.name;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.name;
    // An empty expected part is found at position 0, so rows without one pass here.
    EXPECT_NE(outcome.diagnostics.find(c.diagnostics), std::string::npos) << c.name << ": " << outcome.diagnostics;
    // Holds for "head moved" as well, which did reach the applying stage: a transaction that fails
    // its verify deletes nothing.
    EXPECT_FALSE(outcome.may_have_changed) << c.name;
    EXPECT_TRUE(exists) << c.name;
    // Picks out the "head moved" row by its script. A new failing row that starts with the same
    // command would be held to this check as well.
    if (c.between.starts_with("git commit")) {
      // The transaction verified the planned HEAD, not the one that moved in between.
      EXPECT_EQ(git.stdins().back(), delete_script(branch, *planned_head.commit_id()));
      EXPECT_EQ(executed.stages, kApplied);
    }
  }
}

// Names go to Git as given, and its own message is the refusal. A leading dash is refused, while a
// trailing one and quote characters are accepted.
TEST(CreateBranch, NamesAndThePlannedStart) {
  struct Case {
    std::string name;
    std::optional<std::string> refusal;  // Git's message; none: created
  } cases[] = {
      {"-x", "fatal: '-x' is not a valid branch name"},
      {"--help", "fatal: '--help' is not a valid branch name"},
      {"a b", "fatal: 'a b' is not a valid branch name"},
      {"x..y", "fatal: 'x..y' is not a valid branch name"},
      {"feat/\xc3\xbc-\xc3\x9f", std::nullopt},
      {"x-", std::nullopt},
      {"\"quoted\"'", std::nullopt},
  };
  for (const auto& c : cases) {
    Repo r;
    auto request = MutationRequest::create_branch(1, r.repo.path(), r.repo.path(), r.head(), c.name);
    ASSERT_TRUE(request) << c.name;
    // HEAD moves after planning: the branch still starts where the user saw HEAD.
    r.repo.sh("git commit -q --allow-empty -m x");
    auto executed = execute(*request, "git");
    if (c.refusal) {
      EXPECT_EQ(executed.outcome(), MutationOutcome::invalid_scope(*request, *c.refusal)) << c.name;
      EXPECT_EQ(executed.stages, kChecksOnly);
      continue;
    }
    ASSERT_TRUE(executed.succeeded()) << c.name << ": " << executed.outcome().message;
    // Quoted because one of the names contains quote characters. main_tip is the commit before the
    // extra one made above, so a branch started at the present HEAD would fail here.
    EXPECT_EQ(r.head_of(test::shell_quote("refs/heads/" + c.name)), r.main_tip) << c.name;
    EXPECT_EQ(r.symbolic_head(), "refs/heads/main\n0");
  }
}

TEST(CreateBranch, AnExistingNameIsGitsRefusal) {
  Repo r;
  auto request = MutationRequest::create_branch(1, r.repo.path(), r.repo.path(), r.head(), "feature");
  ASSERT_TRUE(request);
  auto executed = execute(*request, "git");
  const auto& outcome = executed.outcome();
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::Command);
  EXPECT_TRUE(outcome.may_have_changed);
  EXPECT_EQ(outcome.exit_code, 128);
  EXPECT_NE(outcome.diagnostics.find("already exists"), std::string::npos);
  EXPECT_EQ(r.head_of("feature"), r.feature_tip);
}

// The payload decides the procedure; the kind is only copied into the result.
TEST(BranchMutation, ThePayloadChoosesTheProcedure) {
  Repo r;
  // Kind and payload contradict each other on purpose. The start is `first`, not HEAD, so the
  // check on `made` also shows that the commit comes from the payload.
  auto request = MutationRequest::make(1, r.repo.path(), r.repo.path(), r.head(), MutationKind::DeleteBranch, {}, {},
                                       BranchPayload{BranchPayload::Create{"made", r.first}});
  auto executed = execute(request, "git");
  ASSERT_TRUE(executed.succeeded());
  EXPECT_EQ(std::get<MutationSuccess>(executed.result).kind, MutationKind::DeleteBranch);
  EXPECT_EQ(r.head_of("made"), r.first);
}

}  // namespace
}  // namespace ovix::git::mutation
