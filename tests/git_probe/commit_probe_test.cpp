// The probe's commit and operation subcommands on real repositories: a commit records what was
// staged when it was planned, through a private message file, and refuses once HEAD, the index
// or the operation state moved; continue, abort and skip run the one command of their cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "git_probe/editorless_probe.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"
#include "support/temp_dir.hpp"

namespace ovix::probe {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

test::Captured probe(Args args) { return editorless_probe(std::move(args)); }

// Covers failures in which the commit command never ran, hence the fixed exit=None and
// may_have_changed=false. The stages argument holds the stage lines printed before the failure and
// so pins how far the run got.
std::string failure(const std::string& stages, const std::string& failure_class, const std::string& message) {
  return stages + "result=failure\nclass=" + failure_class + "\nmessage=" + message +
         "\nexit=None\nmay_have_changed=false\ndiagnostics_truncated=false\ndiagnostics=\n";
}

// The output of a run refused by the first check, before a message file is written.
constexpr const char* kVerifying = "stage=0 verifying exact scope\n";
// The message file is written after verification and before the mutation, so a stale plan leaves
// nothing to clean up.
constexpr const char* kAllStages =
    "stage=0 verifying exact scope\nstage=2 writing secure commit message\nstage=3 applying mutation\n";

// Looks only at the top level of .git, where the message files are made. An empty result after a
// run means that its file was removed.
std::vector<std::string> message_files(const test::GitRepo& repo) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(repo.path() / ".git")) {
    if (e.path().filename().string().starts_with("ovix-commit-")) found.push_back(e.path().filename().string());
  }
  return found;
}

// printf repeats its format for each argument, which puts the interpreter line and the body on
// lines of their own. The execute bit is needed because Git skips a hook without it.
void hook(const test::GitRepo& repo, const std::string& name, const std::string& body) {
  repo.sh("mkdir -p .git/hooks && printf '%s\\n' '#!/bin/sh' " + test::shell_quote(body) + " > .git/hooks/" + name +
          " && chmod +x .git/hooks/" + name);
}

TEST(CommitProbe, CommitsThroughAPrivateMessageFileInTheGitDirectory) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "one");
  repo.sh("printf 2 > a && git add a && printf untracked > u");
  test::TempDir outside;
  // The hook runs inside the commit, while the message file still exists, and records its mode and
  // name. It writes outside the repository so that the record does not show up in the status check
  // below.
  hook(repo, "pre-commit", "stat -c '%a %n' .git/ovix-commit-* > " + test::shell_quote((outside / "seen").string()));
  auto out = probe({"commit", repo.path().string(), "--message", "Title\n# a comment Git strips\n\nBody"});
  EXPECT_EQ(out.exit_code, 0) << out.out << out.err;
  EXPECT_TRUE(out.out.starts_with("kind=Commit\n")) << out.out;
  EXPECT_NE(out.out.find("\npath=a\n"), std::string::npos);
  EXPECT_EQ(run_part(out), std::string(kAllStages) + "result=success\n");
  // The comment line is stripped from the message. The last blank line is not part of it: %B gives
  // the message with its line feed and log adds another.
  EXPECT_EQ(repo.git("log -1 --format=%B"), "Title\n\nBody\n\n");
  EXPECT_EQ(repo.git("status --porcelain"), "?? u\n");
  const std::string seen = outside.read("seen");
  // The equal length allows exactly six characters after the prefix and rules out a second
  // matching file, which would add a line. Mode 600 keeps the message readable by its owner alone.
  ASSERT_EQ(seen.size(), std::string("600 .git/ovix-commit-XXXXXX\n").size()) << seen;
  EXPECT_TRUE(seen.starts_with("600 .git/ovix-commit-")) << seen;
  EXPECT_TRUE(message_files(repo).empty());

  // A message without a final line feed, nothing more.
  repo.sh("printf 3 > a && git add a");
  EXPECT_EQ(probe({"commit", repo.path().string(), "--message", "Title"}).exit_code, 0);
  EXPECT_EQ(repo.git("log -1 --format=%B"), "Title\n\n");
}

TEST(CommitProbe, ChangesAfterPlanningAreRefusedAndCommitNothing) {
  const std::string snapshot = "the staged snapshot changed after the commit composer opened; refresh required";
  const std::string head = "HEAD changed after the commit composer opened; refresh required";
  // Each command runs between planning and execution, and its message says which check must catch
  // it. The last two cases alter what is staged relative to HEAD as well, yet the moved HEAD is
  // what gets reported.
  struct Case {
    const char* between;
    std::string message;
  } cases[] = {
      {"git add c", snapshot},                     // one more staged
      {"printf v3 > a && git add a", snapshot},    // another version of a staged file
      {"git restore --staged b", snapshot},        // one unstaged
      {"git rm -q --cached -f c", snapshot},       // a staged deletion appears
      {"git commit -q --allow-empty -m x", head},  // HEAD moved
      {"git reset -q --soft HEAD~1", head},        // HEAD moved back
  };
  for (const auto& c : cases) {
    test::GitRepo repo;
    // Two commits are needed so that HEAD~1 exists for the soft reset case.
    repo.commit_file("base", "0\n", "zero");
    repo.commit_file("c", "1\n", "one");
    // a and b are staged, while c is changed only in the worktree, which leaves the first case
    // something more to stage.
    repo.sh("printf v2 > a && printf b > b && printf c2 > c && git add a b");
    const std::string before = repo.git("rev-parse HEAD");
    auto out = probe({"commit", repo.path().string(), "--message", "m", "--between", c.between});
    EXPECT_EQ(out.exit_code, 1) << c.between;
    EXPECT_EQ(run_part(out), failure(kVerifying, "StaleIdentityCheck", c.message)) << c.between;
    EXPECT_TRUE(message_files(repo).empty());
    // The HEAD cases move HEAD themselves, so only the snapshot cases can show that it stayed
    // where it was.
    if (c.message == snapshot) {
      EXPECT_EQ(repo.git("rev-parse HEAD"), before) << c.between;
    }
  }

  // Only the commit counts: another branch name at the same commit passes.
  test::GitRepo repo;
  repo.commit_file("c", "1\n", "one");
  repo.sh("printf 2 > c && git add c");
  // Switching to a new branch keeps the commit and the index, so the plan is still valid and the
  // commit lands on side.
  auto renamed = probe({"commit", repo.path().string(), "--message", "m", "--between", "git checkout -q -b side"});
  EXPECT_EQ(renamed.exit_code, 0) << renamed.out;
  EXPECT_EQ(repo.git("log -1 --format=%s side"), "m\n");
}

TEST(CommitProbe, UnbornBranch) {
  test::GitRepo repo;
  repo.sh("printf 1 > a && git add a");
  auto out = probe({"commit", repo.path().string(), "--message", "first"});
  EXPECT_EQ(out.exit_code, 0) << out.out;
  EXPECT_EQ(repo.git("log --format=%s"), "first\n");

  // With no commit at planning time, the first commit to appear counts as a moved HEAD. The
  // --between command commits the staged a, and the log must then hold that commit alone.
  test::GitRepo raced;
  raced.sh("printf 1 > a && printf 2 > b && git add a");
  auto moved = probe(
      {"commit", raced.path().string(), "--message", "m", "--between", "git commit -q --allow-empty -m meanwhile"});
  EXPECT_EQ(run_part(moved), failure(kVerifying, "StaleIdentityCheck",
                                     "HEAD changed after the commit composer opened; refresh required"));
  EXPECT_EQ(raced.git("log --format=%s"), "meanwhile\n");
}

TEST(CommitProbe, AMergeInProgressIsConcludedWithContinueNotCommit) {
  test::GitRepo repo;
  repo.commit_file("f", "base\n", "base");
  // Both branches change f from the same base, so the merge stops with a conflict, and its failing
  // exit status is swallowed to let the script go on. Staging the resolved f leaves a merge that
  // lacks only its concluding commit.
  repo.sh(
      "git checkout -qb other && printf other > f && git commit -qam other && git checkout -q main && "
      "printf main > f && git commit -qam main && (git merge -q other >/dev/null 2>&1 || true) && "
      "printf both > f && git add f");
  auto out = probe({"commit", repo.path().string(), "--message", "m"});
  EXPECT_EQ(run_part(out),
            failure(kVerifying, "StaleIdentityCheck", "repository operation state changed; refresh before committing"));
  // The refusal must leave the merge state in place, or the merge could no longer be concluded.
  EXPECT_TRUE(fs::exists(repo.path() / ".git" / "MERGE_HEAD"));
}

TEST(CommitProbe, AmendWithNothingStagedRewritesOnlyTheMessage) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "old");
  // The tree must stay the same while the commit is replaced. The log below then shows one
  // subject, New, rather than a second commit.
  const std::string tree = repo.git("rev-parse HEAD^{tree}");
  test::RecordingGit git;
  auto out = probe({"commit", repo.path().string(), "--amend", "--message", "New", "--program", git.program()});
  EXPECT_EQ(out.exit_code, 0) << out.out;
  EXPECT_TRUE(out.out.starts_with("kind=Amend\n"));
  EXPECT_EQ(run_part(out), std::string(kAllStages) + "result=success\n");
  EXPECT_EQ(repo.git("rev-parse HEAD^{tree}"), tree);
  EXPECT_EQ(repo.git("log --format=%s"), "New\n");
  auto calls = git.calls();
  // The full sequence is reading HEAD, reading the status, then committing. The first three
  // arguments of a call are global options, so index 3 holds the Git subcommand.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], (Args{"--no-optional-locks", "-C", repo.path().string(), "rev-parse", "--verify", "HEAD"}));
  EXPECT_EQ(calls[1][3], "status");
  // The size is asserted before index 5 is read. That argument is the message file, whose name
  // differs from run to run, so its prefix is checked and a fixed word takes its place for the
  // exact comparison.
  ASSERT_EQ(calls[2].size(), 8u);
  EXPECT_TRUE(calls[2][5].starts_with((repo.path() / ".git" / "ovix-commit-").string())) << calls[2][5];
  calls[2][5] = "FILE";
  EXPECT_EQ(calls[2], (Args{"--no-optional-locks", "-C", repo.path().string(), "commit", "--file", "FILE",
                            "--cleanup=strip", "--amend"}));
  EXPECT_TRUE(message_files(repo).empty());
}

TEST(CommitProbe, FailingCommitsKeepNoMessageFile) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "one");
  repo.sh("printf 2 > a && git add a");
  // The hook's standard error shows up twice in the result: trimmed at the end of the message, and
  // in diagnostics with its line feed printed as a backslash and n. The mutation stage had begun,
  // so may_have_changed is true although no commit was made.
  hook(repo, "pre-commit", "echo lint failed >&2; exit 1");
  auto lint = probe({"commit", repo.path().string(), "--message", "m"});
  EXPECT_EQ(lint.exit_code, 1);
  EXPECT_EQ(run_part(lint), std::string(kAllStages) +
                                "result=failure\nclass=Command\nmessage=Git exited unsuccessfully (Some(1)): lint "
                                "failed\nexit=Some(1)\nmay_have_changed=true\ndiagnostics_truncated=false\n"
                                "diagnostics=lint failed\\n\n");
  EXPECT_TRUE(message_files(repo).empty());

  // No identity anywhere, and Git told not to guess one.
  repo.sh("rm .git/hooks/pre-commit && git config user.useConfigOnly true");
  test::TempDir empty_home;
  // Calls the binary through env rather than the helper because the environment has to change. An
  // unset EMAIL and an empty home directory hide any identity the user has configured.
  Args argv{"env",
            "-u",
            "EMAIL",
            "HOME=" + empty_home.path().string(),
            "XDG_CONFIG_HOME=" + empty_home.path().string(),
            test::tool("ovix-git-probe").string(),
            "commit",
            repo.path().string(),
            "--message",
            "m"};
  auto anonymous = test::capture(argv);
  EXPECT_EQ(anonymous.exit_code, 1);
  EXPECT_NE(run_part(anonymous).find("class=Command\n"), std::string::npos) << anonymous.out;
  EXPECT_NE(anonymous.out.find("\nexit=Some(128)\nmay_have_changed=true\n"), std::string::npos) << anonymous.out;
  EXPECT_TRUE(message_files(repo).empty());
  // Neither failed run added a commit.
  EXPECT_EQ(repo.git("log --format=%s"), "one\n");

  // The file cannot be made at all.
  auto nowhere =
      probe({"commit", repo.path().string(), "--message", "m", "--git-dir", (repo.path() / "absent").string()});
  EXPECT_EQ(run_part(nowhere),
            failure("stage=0 verifying exact scope\nstage=2 writing secure commit message\n", "Io",
                    "could not create or write secure commit message file: could not create a file in '" +
                        (repo.path() / "absent").string() + "': No such file or directory (os error 2)"));
}

TEST(CommitProbe, RefusalsOfTheBuilderAndUsage) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "one");
  // With nothing staged and no --amend, no plan is built, so the refusal is the entire output,
  // without kind or stage lines.
  EXPECT_EQ(probe({"commit", repo.path().string(), "--message", "m"}).out,
            "refused=there are no staged changes to commit\n");
  EXPECT_EQ(probe({"commit", repo.path().string()}).exit_code, 2);
  // The two message sources exclude each other, and the call above shows that one of them is
  // required.
  EXPECT_EQ(probe({"commit", repo.path().string(), "--message", "a", "--message-file", "f"}).exit_code, 2);
  test::TempDir dir;
  dir.write("msg", "From a file");
  repo.sh("printf 2 > a && git add a");
  EXPECT_EQ(probe({"commit", repo.path().string(), "--message-file", (dir / "msg").string()}).exit_code, 0);
  EXPECT_EQ(repo.git("log -1 --format=%s"), "From a file\n");
}

}  // namespace
}  // namespace ovix::probe
