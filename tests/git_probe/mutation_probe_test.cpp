// The probe's path mutation subcommands plan on a loaded repository and print the plan, each
// stage and the result; describe prints the confirmation line of a kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"
#include "support/temp_dir.hpp"

namespace ovix::probe {
namespace {

using Calls = std::vector<std::vector<std::string>>;

// Runs the tool directly, in the test's own environment; the tests choose another Git through
// --program instead.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

// Puts the "--" between options and paths that the probe requires. The arguments are a copy, so
// the caller's list stays as it was.
std::vector<std::string> with_paths(std::vector<std::string> args, const std::vector<std::string>& paths) {
  args.push_back("--");
  args.insert(args.end(), paths.begin(), paths.end());
  return args;
}

TEST(MutationProbe, StagePrintsPlanStagesAndResult) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "one");
  // One tracked file is edited and one is new, and a single add has to stage both.
  repo.sh("printf 2 > a && printf new > b");
  test::RecordingGit git;
  const std::string r = repo.path().string();
  // Given as b, a, a, the paths come out as a, b, sorted and without the repeat, in the printed
  // plan and in Git's arguments.
  auto out = probe({"stage", r, "--program", git.program(), "--", "b", "a", "a"});
  EXPECT_EQ(out.exit_code, 0) << out.out << out.err;
  // Stage 1 does not appear: it checks a generated patch, and staging whole paths has none.
  EXPECT_EQ(out.out,
            "kind=StagePaths\n"
            "describe=stage paths\n"
            "path=a\n"
            "path=b\n"
            "stage=0 verifying exact scope\n"
            "stage=3 applying mutation\n"
            "result=success\n");
  EXPECT_EQ(repo.git("diff --cached --name-only"), "a\nb\n");
  // The load ran with the real Git; only the executor's command reached the recorder.
  EXPECT_EQ(git.calls(), (Calls{{"--no-optional-locks", "-C", r, "--literal-pathspecs", "add", "--", "a", "b"}}));
}

TEST(MutationProbe, UnstageFollowsThePlannedHeadNotTheCurrentOne) {
  test::GitRepo repo;
  repo.sh("printf 1 > a && git add a");
  // With no commit yet there is no HEAD to restore from, so the entry is removed from the index
  // and the file stays on disk. The path x exists nowhere and must not make the command fail.
  auto unborn = probe({"unstage", repo.path().string(), "--", "a", "x"});
  EXPECT_EQ(unborn.exit_code, 0) << unborn.out;
  EXPECT_EQ(repo.git("ls-files --stage"), "");
  EXPECT_TRUE(std::filesystem::exists(repo.path() / "a"));

  // Planned on an unborn branch, executed after a commit appeared: still `rm --cached`, so the
  // index loses the path (a staged deletion) where `restore --staged` would have kept it.
  repo.sh("git add a");
  test::RecordingGit git;
  auto raced = probe(
      {"unstage", repo.path().string(), "--between", "git commit -qm first", "--program", git.program(), "--", "a"});
  EXPECT_EQ(raced.exit_code, 0) << raced.out;
  // Stops the test before calls()[0] is read if nothing was recorded.
  ASSERT_EQ(git.calls().size(), 1u);
  // Position 4 is the subcommand, after --no-optional-locks, -C, the repository and
  // --literal-pathspecs.
  EXPECT_EQ(git.calls()[0][4], "rm");
  // HEAD now has a and the index does not, which gives the staged deletion; the file on disk then
  // counts as untracked.
  EXPECT_EQ(repo.git("status --porcelain"), "D  a\n?? a\n");
}

TEST(MutationProbe, RefusalsAndInvalidScope) {
  test::GitRepo repo;
  repo.sh("mkdir d && ln -s d link");
  test::RecordingGit git;
  // The path text is acceptable, so the plan is made and printed. The symlink is found only when
  // the executor looks at the worktree in stage 0, before it runs any Git command.
  auto crossing = probe({"stage", repo.path().string(), "--program", git.program(), "--", "link/f"});
  EXPECT_EQ(crossing.exit_code, 1);
  EXPECT_EQ(crossing.out,
            "kind=StagePaths\n"
            "describe=stage paths\n"
            "path=link/f\n"
            "stage=0 verifying exact scope\n"
            "result=failure\n"
            "class=InvalidScope\n"
            "message=worktree path 'link/f' crosses a symlink or non-directory ancestor\n"
            "exit=None\n"
            "may_have_changed=false\n"
            "diagnostics_truncated=false\n"
            "diagnostics=\n");
  EXPECT_TRUE(git.calls().empty());

  // This path is refused while planning, so the output has no kind or stage line. The good path a
  // does not save the request: one bad path refuses all of it.
  auto unsafe = probe({"discard", repo.path().string(), "--", "a", "../b"});
  EXPECT_EQ(unsafe.exit_code, 1);
  EXPECT_EQ(unsafe.out, "refused=mutation path is not a safe repository-relative path: '../b'\n");

  EXPECT_EQ(probe({"clean", repo.path().string(), "a"}).exit_code, 2);  // no "--"
  EXPECT_EQ(probe({"clean", repo.path().string(), "--stderr-limit", "x", "--", "a"}).exit_code, 2);
  // The command line is valid but the load fails, so the exit code is 1 and not the 2 of a usage
  // error.
  test::TempDir plain;
  auto not_repo = probe({"clean", plain.path().string(), "--", "a"});
  EXPECT_EQ(not_repo.exit_code, 1);
  EXPECT_EQ(not_repo.out, "error: not a Git repository\n");
}

TEST(MutationProbe, BatchesAndTheFirstFailingOne) {
  test::GitRepo repo;
  std::vector<std::string> names;
  // f1000 to f1128, one name more than the 128 that go into a single call. The four-digit numbers
  // keep sorted order equal to numeric order.
  for (int i = 0; i < 129; ++i) names.push_back("f" + std::to_string(1000 + i));
  repo.sh("for i in $(seq 1000 1128); do printf x > f$i; done");
  test::RecordingGit git;
  auto staged = probe(with_paths({"stage", repo.path().string(), "--program", git.program()}, names));
  EXPECT_EQ(staged.exit_code, 0) << staged.out;
  auto calls = git.calls();
  ASSERT_EQ(calls.size(), 2u);
  // Six fixed arguments, from --no-optional-locks to "--", then 128 paths. The remaining name,
  // f1128, gets a call of its own.
  EXPECT_EQ(calls[0].size(), 6u + 128u);
  EXPECT_EQ(calls[1], (std::vector<std::string>{"--no-optional-locks", "-C", repo.path().string(),
                                                "--literal-pathspecs", "add", "--", "f1128"}));

  // Three batches of long names, the second naming a file that does not exist.
  std::vector<std::string> long_names;
  // Each name is 200 bytes: g, four digits and 195 times x. 81 names are fewer than the 128
  // allowed above, so here it is their length that splits the batches.
  for (int i = 0; i < 81; ++i) long_names.push_back("g" + std::to_string(1000 + i) + std::string(195, 'x'));
  for (int i = 0; i < 81; ++i) {
    if (i != 60) repo.dir().write(long_names[i], "x");
  }
  test::RecordingGit second;
  auto failed = probe(with_paths({"stage", repo.path().string(), "--program", second.program()}, long_names));
  EXPECT_EQ(failed.exit_code, 1);
  // Only the part from the result on is compared; the plan before it lists all 81 long names.
  const std::string tail = failed.out.substr(failed.out.find("result="));
  EXPECT_EQ(tail.substr(0, tail.find("message=")), "result=failure\nclass=Command\n");
  // may_have_changed is true because the first batch had already been staged when the second
  // failed, so the caller cannot assume an untouched index.
  EXPECT_NE(tail.find("\nexit=Some(128)\nmay_have_changed=true\ndiagnostics_truncated=false\ndiagnostics=fatal: "
                      "pathspec '" +
                      long_names[60] + "' did not match any files\\n\n"),
            std::string::npos)
      << tail;
  // The third batch is not started after the failure. Name 39 lies in the first batch and is in
  // the index, name 80 lies in the third and is not.
  EXPECT_EQ(second.calls().size(), 2u);
  const std::string index = repo.git("ls-files");
  EXPECT_NE(index.find(long_names[39]), std::string::npos);
  EXPECT_EQ(index.find(long_names[80]), std::string::npos);
}

TEST(MutationProbe, CleanKeepsANestedRepository) {
  test::GitRepo repo;
  repo.commit_file("t", "1\n", "one");
  // sub holds an ordinary untracked file next to a repository of its own. An initialized one
  // without commits is enough for git clean to leave it alone.
  repo.sh("printf u > u && mkdir -p sub/n && git -C sub/n init -q && printf x > sub/n/f && printf y > sub/y");
  auto out = probe({"clean", repo.path().string(), "--", "u", "sub"});
  EXPECT_EQ(out.exit_code, 0) << out.out;
  EXPECT_NE(out.out.find("\nresult=success\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(repo.path() / "u"));
  // sub was named as a whole, yet only its plain file goes; the nested repository keeps sub itself
  // in place.
  EXPECT_FALSE(std::filesystem::exists(repo.path() / "sub" / "y"));
  EXPECT_TRUE(std::filesystem::exists(repo.path() / "sub" / "n" / "f"));
}

// The identity is taken while planning, as the confirmation takes it: an edit made after it
// (--between) stops the discard, and the file keeps the edit.
TEST(MutationProbe, DiscardPlannedBeforeAnEditIsStale) {
  test::GitRepo repo;
  repo.commit_file("t", "1\n", "one");
  repo.sh("printf 2 > t");
  // The file goes from 1 in the commit to 2 when planned and 3 when executed. Going ahead would
  // have thrown away the 3, which nobody had confirmed.
  auto out = probe({"discard", repo.path().string(), "--between", "printf 3 > t", "--", "t"});
  EXPECT_EQ(out.exit_code, 1) << out.out;
  EXPECT_NE(out.out.find("\nresult=failure\nclass=StaleIdentityCheck\nmessage=index, baseline, or worktree identity "
                         "changed after the confirmation opened; refresh required\n"),
            std::string::npos)
      << out.out;
  EXPECT_EQ(repo.dir().read("t"), "3");
}

TEST(MutationProbe, CredentialsAreRedactedFromTheOutcome) {
  test::GitRepo repo;
  test::TempDir bin;
  // The failing Git prints a URL with a user, a password and a query, as Git may do when a remote
  // fails.
  auto fake = test::write_script(bin, "git", "echo 'fatal: https://bob:hunter2@h/x?token=SECRET' >&2; exit 1");
  auto out = probe({"stage", repo.path().string(), "--program", fake.string(), "--", "a"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_NE(out.out.find("message=Git exited unsuccessfully (Some(1)): fatal: https://h/x\n"), std::string::npos)
      << out.out;
  EXPECT_NE(out.out.find("diagnostics=fatal: https://h/x\\n\n"), std::string::npos);
  // These two searches cover the whole standard output, so the values may not turn up in any other
  // line either.
  EXPECT_EQ(out.out.find("hunter2"), std::string::npos);
  EXPECT_EQ(out.out.find("SECRET"), std::string::npos);
}

// The kind may be given as a number or a name, and so may the operation after it. No repository is
// named, since only the text is looked up. For the same skip, the wording depends on the
// operation: bisect marks a commit untestable.
TEST(MutationProbe, Describe) {
  struct Case {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"describe", "11", "Rebase"}, "describe=skip rebase step\n"},
      {{"describe", "SkipOperation", "4"}, "describe=mark bisect commit untestable\n"},
      {{"describe", "ContinueOperation", "CherryPick"}, "describe=continue cherry-pick\n"},
      {{"describe", "17"}, "describe=apply stash by object ID (retain stash)\n"},
  };
  for (const auto& c : cases) {
    auto out = probe(c.args);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.out, c.out);
  }
  // 17 is accepted above and 18 is not, so a new kind added at the end would need this line
  // changed. An unknown operation name is likewise a usage error.
  EXPECT_EQ(probe({"describe", "18"}).exit_code, 2);
  EXPECT_EQ(probe({"describe", "Commit", "Octopus"}).exit_code, 2);
}

}  // namespace
}  // namespace ovix::probe
