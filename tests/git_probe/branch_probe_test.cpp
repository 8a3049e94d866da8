// The probe's branch and stash subcommands plan on a loaded repository (the branch or stash as
// listed) and print the plan, each stage and the result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"

namespace ovix::probe {
namespace {

// The probe's own path goes in front, so each test passes only the subcommand and its arguments
// and gets back the output and exit code of a real process.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

// Takes off all trailing line feeds, not just one, because the results are joined into expected
// messages and ref scripts where a stray line end would break the match. The empty check comes
// first since back() needs at least one character.
std::string chomp(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Two commits with feature left on the first, so feature is an ancestor of HEAD and counts as
// merged until a test adds a commit to it.
struct Repo {
  test::GitRepo repo;
  // Initialised from repo, so it must stay declared after it: members are built in declaration
  // order.
  std::string r = repo.path().string();
  Repo() {
    repo.commit_file("a", "1\n", "one");
    repo.commit_file("a", "2\n", "two");
    repo.sh("git branch feature HEAD~1");
  }
  std::string rev(const std::string& name) const { return chomp(repo.git("rev-parse " + name)); }
};

// Builds the whole failure block through its last line, so a match also proves that no diagnostics
// were printed unless the caller passes some. The exit argument is the printed form, such as None
// or Some(1).
std::string failure(const std::string& failure_class, const std::string& message, const std::string& exit, bool changed,
                    const std::string& diagnostics = "") {
  return "result=failure\nclass=" + failure_class + "\nmessage=" + message + "\nexit=" + exit +
         "\nmay_have_changed=" + (changed ? "true" : "false") +
         "\ndiagnostics_truncated=false\ndiagnostics=" + diagnostics + "\n";
}

TEST(BranchProbe, SwitchStopsAtTheVersionGateOfTheInstalledGit) {
  Repo r;
  // Reduces "git version 2.43.0" to "2.43", the same short form that the refusal message prints.
  // Below, stoi stops at the dot and gives 2, and the text after the dot gives 43.
  const std::string version = chomp(r.repo.sh("git version | cut -d' ' -f3 | cut -d. -f1,2"));
  const int major = std::stoi(version);
  const int minor = std::stoi(version.substr(version.find('.') + 1));
  if (major > 2 || (major == 2 && minor >= 46)) GTEST_SKIP() << "the installed Git supports the transaction";
  test::RecordingGit git;
  auto out = probe({"branch", "switch", r.r, "feature", "--program", git.program()});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.out,
            "kind=SwitchBranch\ndescribe=switch branch exactly\nlabel=feature\nstage=0 verifying exact scope\n" +
                failure("UnsupportedCapability",
                        "exact named branch switching requires Git 2.46 or newer; found " + version +
                            "; the worktree was not changed",
                        "None", false));
  // One recorded call, the version query, shows that the refusal came before any command that
  // reads or changes the repository.
  ASSERT_EQ(git.calls().size(), 1u);
  EXPECT_EQ(git.calls()[0].back(), "version");
}

TEST(BranchProbe, SwitchThroughAFakeNewerGitShowsTheScript) {
  Repo r;
  // Only the version answer is faked, which gets the plan past the gate. The transaction is still
  // decided by the installed Git, so an older one rejects the script and the fallback can be
  // observed.
  test::RecordingGit git({.version = "git version 2.46.0\n", .record_stdin = true});
  auto out = probe({"branch", "switch", r.r, "--program", git.program(), "feature"});
  const std::string tip = r.rev("feature");
  if (out.exit_code == 0) GTEST_SKIP() << "the installed Git completed the transaction";
  // HEAD was already detached at the branch tip when attaching failed, so this failure reports
  // may_have_changed=true, unlike the refusals made before any mutation.
  EXPECT_NE(
      out.out.find("stage=3 applying mutation\nresult=failure\nclass=SafeDetached\nmessage=the branch could "
                   "not be atomically attached; HEAD remains safely detached at " +
                   tip.substr(0, 7) + " and never attached to a moved branch\nexit=Some(128)\nmay_have_changed=true\n"),
      std::string::npos)
      << out.out;
  // Giving the tip as both new and old value leaves the branch as it is but makes the transaction
  // fail if it has moved. The HEAD update is in the same transaction, so the two succeed or fail
  // together. The no-deref option covers just the next command, which is why it appears twice.
  EXPECT_EQ(git.stdins().back(), "start\noption no-deref\nupdate refs/heads/feature " + tip + " " + tip +
                                     "\noption no-deref\nsymref-update HEAD refs/heads/feature oid " + tip +
                                     "\nprepare\ncommit\n");

  // Moved after planning: refused before `switch` runs.
  Repo moved;
  test::RecordingGit again({.version = "git version 2.46.0\n"});
  // The --between command runs after planning and before execution. Here it moves feature from the
  // first commit to HEAD, so the planned tip no longer matches.
  auto stale = probe({"branch", "switch", moved.r, "feature", "--between", "git branch -f feature HEAD", "--program",
                      again.program()});
  EXPECT_NE(
      stale.out.find(failure("StaleIdentityCheck", "branch identity changed; refresh before retrying", "None", false)),
      std::string::npos)
      << stale.out;
  EXPECT_EQ(again.calls().size(), 2u);
}

// The steps share one repository and depend on their order: made is created, survives a raced
// deletion, then is deleted for real.
TEST(BranchProbe, CreateAndDelete) {
  Repo r;
  // Read before the --between commit moves HEAD, so the later comparison tells the planned commit
  // from the one current at execution.
  const std::string planned = r.rev("HEAD");
  // The double dash ends the options, so -x reaches the planner as a branch name and is refused as
  // a name, not as bad usage.
  auto dashed = probe({"branch", "create", r.r, "--", "-x"});
  EXPECT_EQ(dashed.exit_code, 1);
  EXPECT_EQ(dashed.out, "kind=CreateBranch\ndescribe=create branch\nlabel=-x\nstage=0 verifying exact scope\n" +
                            failure("InvalidScope", "fatal: '-x' is not a valid branch name", "None", false));

  auto created = probe({"branch", "create", r.r, "made", "--between", "git commit -q --allow-empty -m x"});
  EXPECT_EQ(created.exit_code, 0) << created.out;
  EXPECT_EQ(r.rev("made"), planned);
  EXPECT_EQ(chomp(r.repo.git("symbolic-ref HEAD")), "refs/heads/main");

  // Only HEAD moves here, and made is still merged into it. The deletion is refused all the same,
  // because it is tied to the HEAD seen at planning as well as to the branch tip.
  auto raced = probe({"branch", "delete", r.r, "made", "--between", "git commit -q --allow-empty -m y"});
  EXPECT_EQ(raced.exit_code, 1);
  EXPECT_NE(raced.out.find("class=StaleIdentityCheck\nmessage=branch or HEAD changed during compare-and-swap "
                           "deletion; no ref was deleted\nexit=Some(128)\nmay_have_changed=false\n"),
            std::string::npos)
      << raced.out;
  EXPECT_NE(raced.out.find("cannot lock ref 'HEAD'"), std::string::npos);
  EXPECT_EQ(r.rev("made"), planned);

  EXPECT_EQ(probe({"branch", "delete", r.r, "made"}).exit_code, 0);
  EXPECT_EQ(r.repo.git("branch --list made"), "");

  // Gives feature a commit that main lacks. Going back to main matters, because the merged check
  // is made against the current HEAD.
  r.repo.sh("git switch -q feature && git commit -q --allow-empty -m side && git switch -q main");
  auto unmerged = probe({"branch", "delete", r.r, "feature"});
  EXPECT_EQ(unmerged.exit_code, 1);
  EXPECT_NE(unmerged.out.find(failure("Rejected",
                                      "branch tip is not fully merged into current HEAD; force deletion is unavailable",
                                      "Some(1)", false)),
            std::string::npos)
      << unmerged.out;
  // An unknown branch ends the run with one error line and no plan output. The calls after it have
  // wrong arguments and exit with 2, where refused operations exit with 1.
  EXPECT_EQ(probe({"branch", "delete", r.r, "nothing"}).out, "error: no branch named nothing\n");
  EXPECT_EQ(probe({"branch", "rename", r.r, "x"}).exit_code, 2);
  EXPECT_EQ(probe({"branch", "create", r.r}).exit_code, 2);
  EXPECT_EQ(probe({"branch", "create", r.r, "--bogus", "x"}).exit_code, 2);
}

TEST(BranchProbe, StashPushAndApply) {
  Repo r;
  // Leaves a staged change and an untracked file, so the test covers both kinds of content.
  r.repo.sh("printf 3 > a && git add a && printf u > u");
  auto pushed = probe({"stash", "push", r.r, "--message", "msg"});
  EXPECT_EQ(pushed.exit_code, 0) << pushed.out;
  EXPECT_EQ(pushed.out,
            "kind=CreateStash\ndescribe=create stash\nlabel=msg\nstage=0 verifying exact scope\n"
            "stage=3 applying mutation\nresult=success\n");
  EXPECT_EQ(r.repo.git("stash list --format=%gs"), "On main: msg\n");
  // An empty status shows that the untracked u went into the stash too, not just the tracked
  // change.
  EXPECT_EQ(r.repo.git("status --porcelain"), "");

  const std::string id = r.rev("stash@{0}");
  auto applied = probe({"stash", "apply-keep", r.r, "stash@{0}"});
  EXPECT_EQ(applied.exit_code, 0) << applied.out;
  EXPECT_NE(applied.out.find("kind=ApplyStashRetained\n"), std::string::npos);
  EXPECT_NE(applied.out.find("label=stash@{0} " + id.substr(0, 7) + "\n"), std::string::npos);
  // M in the first column means that the change to a came back staged, so applying restores the
  // index as well as the worktree.
  EXPECT_EQ(r.repo.git("status --porcelain"), "M  a\n?? u\n");
  EXPECT_EQ(r.repo.git("stash list | wc -l"), "1\n");

  // A well-formed name that is not in the list is a lookup error. The three calls below are usage
  // errors: no stash name, an option without its value, and a subcommand the probe does not offer.
  EXPECT_EQ(probe({"stash", "apply", r.r, "stash@{9}"}).out, "error: no stash listed as stash@{9}\n");
  EXPECT_EQ(probe({"stash", "apply", r.r}).exit_code, 2);
  EXPECT_EQ(probe({"stash", "push", r.r, "--message"}).exit_code, 2);
  EXPECT_EQ(probe({"stash", "drop", r.r, "stash@{0}"}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::probe
