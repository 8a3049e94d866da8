// The probe's hunk subcommands: the listing of a diff's hunks, and exact hunk requests planned on
// a real repository, printed and run with the real executor (a fake Git where Git's own answers
// are staged).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/exact_diff.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/process.hpp"
#include "support/recording_git.hpp"
#include "support/temp_dir.hpp"

namespace ovix::probe {
namespace {

using git::diff::DiffTarget;

// Prepends the program's path, so a test passes just the subcommand and its arguments. The vector
// is taken by value because it is changed here.
test::Captured probe(std::vector<std::string> args) {
  args.insert(args.begin(), test::tool("ovix-git-probe").string());
  return test::capture(args);
}

// Sixteen lower-case digits with leading zeros, so 0x2a becomes 000000000000002a. The same text
// serves as the id in the expected listing and as the value given to --hunk-id.
std::string hex(std::uint64_t id) { return fmt::format("{:016x}", id); }

// Binary mode keeps the bytes as they are, which the CRLF tests depend on. A file that cannot be
// opened reads as an empty string, so a missing log fails the search for an expected call.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Without the marker the whole output comes back behind a "(no ...)" note. A failed expectation
// then shows what the probe printed, where substr(npos) would have thrown.
std::string tail_from(const std::string& out, const std::string& marker) {
  const auto at = out.find(marker);
  return at == std::string::npos ? "(no " + marker + ") " + out : out.substr(at);
}

// Everything printed after the last stage line when the repository no longer matches the plan.
// exit=None and may_have_changed=false belong together: the refusal comes before any command that
// writes.
constexpr const char* kStale =
    "result=failure\n"
    "class=StaleIdentityCheck\n"
    "message=index, baseline, or worktree identity changed; exact hunk refresh required\n"
    "exit=None\n"
    "may_have_changed=false\n"
    "diagnostics_truncated=false\n"
    "diagnostics=\n";

// a.txt and b.txt of one line each, both changed in the worktree.
struct HunkProbeTwoFiles : ::testing::Test {
  // HEAD and the index hold 1 and x, the worktree 2 and y. Each file therefore has one unstaged
  // hunk and nothing is staged.
  HunkProbeTwoFiles() {
    repo.sh("printf '1\\n' > a.txt && printf 'x\\n' > b.txt && git add . && git commit -qm one && "
            "printf '2\\n' > a.txt && printf 'y\\n' > b.txt");
  }
  // Builds the header as --print-patch shows it, on one line with each newline written as a
  // backslash and an n. The old id is the blob in HEAD and the new one the hash of the worktree
  // file; substr(0, 40) cuts the newline that ends Git's output.
  std::string header(const std::string& name) const {
    const std::string old_id = repo.git("rev-parse HEAD:" + name).substr(0, 40);
    const std::string new_id = repo.git("hash-object " + name).substr(0, 40);
    return "diff --git a/" + name + " b/" + name + "\\nindex " + old_id + ".." + new_id + " 100644\\n--- a/" + name +
           "\\n+++ b/" + name + "\\n";
  }
  // Must stay above r, whose initializer calls repo.path(): members are initialized in the order
  // of declaration.
  test::GitRepo repo;
  const std::string r = repo.path().string();
};

// The index target compares HEAD with the index: a.txt goes from 1 to 3 and c.txt is new. The
// paths are passed as c, a but listed as a, c, and the numbering runs on across files, so the only
// hunk of c.txt is number 2.
TEST_F(HunkProbeTwoFiles, HunksListsFilesAndHunksInDiffOrder) {
  repo.sh("printf 'w\\nv\\n' > c.txt && git add c.txt && printf '3\\n' > a.txt && git add a.txt");
  const auto diff = test::acquire_diff(repo, {DiffTarget::Index{}}, {"c.txt", "a.txt"});
  auto out = probe({"hunks", r, "--target", "index", "--", "c.txt", "a.txt"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  EXPECT_EQ(out.out, "file=a.txt status=modified old=a.txt new=a.txt\n"
                     "hunk=1 " + hex(diff.files[0].hunks[0].id) + " @@ -1 +1 @@\n"
                     "file=c.txt status=added old=- new=c.txt\n"
                     "hunk=2 " + hex(diff.files[1].hunks[0].id) + " @@ -0,0 +1,2 @@\n");
  // An unknown target, and paths without the "--" before them, are usage errors with exit code 2,
  // apart from the 1 of a refused request.
  EXPECT_EQ(probe({"hunks", r, "--target", "stash", "--", "a.txt"}).exit_code, 2);
  EXPECT_EQ(probe({"hunks", r, "a.txt"}).exit_code, 2);
}

TEST_F(HunkProbeTwoFiles, PatchIsEachFileHeaderAndItsHunksInDiffOrder) {
  const auto diff = test::acquire_diff(repo, {DiffTarget::Worktree{}}, {"a.txt", "b.txt"});
  const auto a = diff.files[0].hunks[0].id;
  const auto b = diff.files[1].hunks[0].id;
  const std::string expected_patch =
      header("a.txt") + "@@ -1 +1 @@\\n-1\\n+2\\n" + header("b.txt") + "@@ -1 +1 @@\\n-x\\n+y\\n";
  // Hunk 2 is chosen twice, by number and by id, and before hunk 1. The expected output shows that
  // the repeat collapses and that the order of selection does not matter.
  auto out = probe({"hunk", "stage", r, "--hunk", "2", "--hunk", "1", "--hunk-id", hex(b), "--print-patch", "--",
                    "a.txt", "b.txt"});
  EXPECT_EQ(out.exit_code, 0) << out.out << out.err;
  // Two orders meet here. The hunk lines are sorted by id, hence min and max, and printed in
  // decimal, while the patch keeps diff order with a.txt first whichever id is smaller.
  EXPECT_EQ(out.out, "kind=StageHunks\n"
                     "describe=stage exact hunks\n"
                     "path=a.txt\n"
                     "path=b.txt\n" +
                         fmt::format("hunk={}\nhunk={}\n", std::min(a, b), std::max(a, b)) +
                         "patch=" + expected_patch + "\n"
                         "stage=0 verifying exact scope\n"
                         "stage=1 checking generated patch\n"
                         "stage=3 applying mutation\n"
                         "result=success\n");
  // M in the first column and a blank in the second: the index took the change and now equals the
  // worktree.
  EXPECT_EQ(repo.git("status --porcelain"), "M  a.txt\nM  b.txt\n");
}

TEST_F(HunkProbeTwoFiles, RefusalsArePrintedAndNothingRuns) {
  // The second commit also takes in the fixture's edits, so a.txt is unchanged afterwards. The
  // staged rename alters one line of eight, close enough for Git to pair the two names. b.txt and
  // d/e.txt each keep one unstaged hunk.
  repo.sh("printf '%s\\n' 1 2 3 4 5 6 7 8 > long.txt && mkdir d && printf 'q\\n' > d/e.txt && git add . && "
          "git commit -qm two && git mv long.txt renamed.txt && printf '%s\\n' 1 2 3 4 5 6 7 9 > renamed.txt && "
          "git add renamed.txt && printf 'z\\n' > b.txt && printf 'r\\n' > d/e.txt");
  const auto index_diff = test::acquire_diff(repo, {DiffTarget::Index{}}, {});
  std::string renamed_hunk;
  // The rename's hunk is found by status, so the test does not rest on its place in the diff.
  for (const auto& file : index_diff.files) {
    if (file.status == git::diff::FileStatus::Renamed && !file.hunks.empty()) renamed_hunk = hex(file.hunks[0].id);
  }
  const auto worktree_diff = test::acquire_diff(repo, {DiffTarget::Worktree{}}, {"b.txt"});
  ASSERT_EQ(worktree_diff.files.size(), 1u);
  // A valid id, paired below with the unknown 123: one bad id refuses the whole request, even
  // though the other could be staged.
  const std::string good = hex(worktree_diff.files[0].hunks[0].id);

  // args follows the word "hunk", and refused is the text expected after "refused=". That line has
  // to be the entire output, so neither a plan nor a stage line may appear.
  struct Case {
    std::vector<std::string> args;
    const char* refused;
  } cases[] = {
      {{"stage", r, "--ignore-whitespace", "--hunk", "1", "--", "b.txt"},
       "whitespace-filtered hunks are review-only; select an exact hunk"},
      {{"stage", r, "--target", "commit:HEAD", "--hunk", "1", "--", "d/e.txt"},
       "the selected diff target cannot be mutated"},
      {{"discard", r, "--target", "index", "--hunk", "1", "--"}, "the selected diff target cannot be mutated"},
      {{"stage", r, "--hunk-id", good, "--hunk-id", "123", "--", "b.txt"}, "the selected hunk is not actionable"},
      {{"unstage", r, "--hunk-id", renamed_hunk, "--"}, "the selected hunk is not actionable"},
      {{"stage", r, "--", "b.txt"}, "no hunk was selected"},
      {{"discard", r, "--hunk", "1", "--eligible", "a.txt", "--", "b.txt"},
       "discard requires an exact tracked, non-conflicted worktree hunk"},
      // A folder is never an eligible path, though its file is.
      {{"discard", r, "--hunk", "1", "--", "d"}, "discard requires an exact tracked, non-conflicted worktree hunk"},
  };
  // An empty id would make the unstage case fail for another reason than the rename, so the test
  // stops here if no renamed hunk was found.
  ASSERT_FALSE(renamed_hunk.empty());
  // Compared again after the loop, to show that none of the refused requests changed the index or
  // the worktree.
  const std::string status = repo.git("status --porcelain");
  for (const auto& c : cases) {
    std::vector<std::string> args{"hunk"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto out = probe(args);
    EXPECT_EQ(out.exit_code, 1) << c.refused;
    EXPECT_EQ(out.out, std::string("refused=") + c.refused + "\n");
  }
  EXPECT_EQ(repo.git("status --porcelain"), status);
  // The counterpart of the folder case: the same hunk is discarded once its file is named
  // directly, and d/e.txt goes from r back to q.
  auto file_itself = probe({"hunk", "discard", r, "--hunk", "1", "--", "d/e.txt"});
  EXPECT_EQ(file_itself.exit_code, 0) << file_itself.out;
  EXPECT_EQ(read_file(repo.path() / "d" / "e.txt"), "q\n");
  // b.txt has a single hunk, so 2 is well formed but names nothing and gives an error line.
  // Numbers start at 1, so 0 is already a usage error, as is the unknown action commit.
  EXPECT_EQ(probe({"hunk", "stage", r, "--hunk", "2", "--", "b.txt"}).out, "error: no hunk 2\n");
  EXPECT_EQ(probe({"hunk", "stage", r, "--hunk", "0", "--", "b.txt"}).exit_code, 2);
  EXPECT_EQ(probe({"hunk", "commit", r, "--hunk", "1", "--", "b.txt"}).exit_code, 2);
}

// f.txt of 20 CRLF lines with lines 1 and 12 changed: two hunks.
struct HunkProbeCrlf : ::testing::Test {
  HunkProbeCrlf() {
    repo.sh("git config core.autocrlf false && for i in $(seq 1 20); do printf 'l%d\\r\\n' $i; done > f.txt && "
            "git add f.txt && git commit -qm one && sed -i -e 's/^l1\\r$/one\\r/' -e 's/^l12\\r$/twelve\\r/' f.txt");
  }
  test::GitRepo repo;
  const std::string r = repo.path().string();
};

TEST_F(HunkProbeCrlf, StageOneDiscardTheOther) {
  auto staged = probe({"hunk", "stage", r, "--hunk", "2", "--", "f.txt"});
  EXPECT_EQ(staged.exit_code, 0) << staged.out;
  EXPECT_EQ(repo.git("diff --cached -U0 | tail -n 2"), "-l12\r\n+twelve\r\n");
  // Counts the index lines that end in a carriage return. All 20 must, or applying the patch would
  // have altered line endings.
  EXPECT_EQ(repo.git("show :f.txt | grep -c \"$(printf '\\r')$\""), "20\n");

  auto discarded = probe({"hunk", "discard", r, "--hunk", "1", "--", "f.txt"});
  EXPECT_EQ(discarded.exit_code, 0) << discarded.out;
  EXPECT_TRUE(read_file(repo.path() / "f.txt").starts_with("l1\r\nl2\r\n"));
  EXPECT_EQ(repo.git("status --porcelain"), "M  f.txt\n");
}

TEST_F(HunkProbeCrlf, AChangeAfterPlanningRunsNoApply) {
  test::RecordingGit git;
  // The --between command runs after planning and before execution, so the appended line makes
  // f.txt differ from what the plan recorded.
  auto out = probe({"hunk", "stage", r, "--hunk", "1", "--between", "echo x >> f.txt", "--program", git.program(),
                    "--", "f.txt"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(tail_from(out.out, "stage="), std::string("stage=0 verifying exact scope\n") + kStale);
  // Shows that the executor did go through the recorder; without this, finding no apply among the
  // calls would prove nothing.
  ASSERT_FALSE(git.calls().empty());
  for (const auto& call : git.calls()) EXPECT_EQ(std::find(call.begin(), call.end(), "apply"), call.end());
  EXPECT_EQ(repo.git("diff --cached"), "");
}

TEST_F(HunkProbeCrlf, AChangeDuringTheCheckIsCaughtByTheSecondRead) {
  test::TempDir bin;
  const std::string log = (bin.path() / "log").string();
  // Logs each call, appends to f.txt when it sees the apply check, then hands over to the real
  // Git. $3 is the repository, the argument after -C. The script's directory is not on PATH, so
  // "exec git" does not find the script itself.
  auto fake = test::write_script(bin, "git",
                                 "echo \"$*\" >> " + log + "\n"
                                 "case \" $* \" in *\" apply \"*\" --check \"*) printf 'x\\n' >> \"$3/f.txt\";; esac\n"
                                 "exec git \"$@\"\n");
  auto out = probe({"hunk", "stage", r, "--hunk", "1", "--program", fake.string(), "--", "f.txt"});
  EXPECT_EQ(out.exit_code, 1);
  // The check itself passes, yet stage 3 is not reached: the file is read again between the check
  // and the real apply.
  EXPECT_EQ(tail_from(out.out, "stage="),
            std::string("stage=0 verifying exact scope\nstage=1 checking generated patch\n") + kStale);
  const std::string calls = read_file(log);
  // The newline in each search text matters. The check's line ends in --check and the real apply's
  // in nowarn, so the second search cannot match the first call.
  EXPECT_NE(calls.find("apply --cached --whitespace=nowarn --check\n"), std::string::npos) << calls;
  EXPECT_EQ(calls.find("apply --cached --whitespace=nowarn\n"), std::string::npos) << calls;
  EXPECT_EQ(repo.git("diff --cached"), "");
}

TEST_F(HunkProbeCrlf, GitsRefusalAndAFailedApply) {
  test::TempDir bin;
  // Fails just the --check run, with Git's own wording, and passes every other command on to the
  // real Git.
  auto refusing = test::write_script(bin, "refusing",
                                     "case \" $* \" in *\" --check \"*)\n"
                                     "  printf 'error: patch failed: f.txt:1\\nerror: f.txt: patch does not apply\\n' >&2\n"
                                     "  exit 1;;\n"
                                     "esac\n"
                                     "exec git \"$@\"\n");
  const std::string before = read_file(repo.path() / "f.txt");
  auto rejected = probe({"hunk", "discard", r, "--hunk", "1", "--program", refusing.string(), "--", "f.txt"});
  EXPECT_EQ(rejected.exit_code, 1);
  // The check writes nothing, so its failure is Rejected with may_have_changed=false. The two
  // diagnostic lines are printed as one, their newlines escaped.
  const std::string rejected_tail = tail_from(rejected.out, "result=");
  EXPECT_NE(rejected_tail.find("class=Rejected\n"), std::string::npos) << rejected_tail;
  EXPECT_NE(rejected_tail.find("\nexit=Some(1)\nmay_have_changed=false\n"), std::string::npos) << rejected_tail;
  EXPECT_NE(rejected_tail.find("diagnostics=error: patch failed: f.txt:1\\nerror: f.txt: patch does not apply\\n\n"),
            std::string::npos)
      << rejected_tail;
  EXPECT_EQ(read_file(repo.path() / "f.txt"), before);
  EXPECT_EQ(repo.git("diff --cached"), "");

  // The order of the patterns counts: the first takes apply with --check and does nothing, so the
  // check reaches the real Git. Only an apply without --check falls to the second and exits 1.
  auto failing = test::write_script(bin, "failing",
                                    "case \" $* \" in *\" apply \"*\" --check \"*) ;; *\" apply \"*) exit 1;; esac\n"
                                    "exec git \"$@\"\n");
  auto failed = probe({"hunk", "stage", r, "--hunk", "1", "--program", failing.string(), "--", "f.txt"});
  EXPECT_EQ(failed.exit_code, 1);
  const std::string failed_tail = tail_from(failed.out, "stage=3");
  EXPECT_NE(failed_tail.find("class=Command\n"), std::string::npos) << failed_tail;
  // The apply run writes the index or the worktree; a failure part way asks for a refresh.
  EXPECT_NE(failed_tail.find("\nexit=Some(1)\nmay_have_changed=true\n"), std::string::npos) << failed_tail;
}

TEST(HunkProbe, UnstageTakesOnlyTheFirstHunkOutOfTheIndex) {
  test::GitRepo repo;
  repo.sh("printf '%s\\n' 1 2 3 4 5 6 7 8 9 10 11 12 > f.txt && git add f.txt && git commit -qm one && "
          "printf '%s\\n' one 2 3 4 5 6 7 8 9 10 11 twelve > f.txt && git add f.txt && printf 'extra\\n' >> f.txt");
  const std::string worktree = read_file(repo.path() / "f.txt");
  auto out = probe({"hunk", "unstage", repo.path().string(), "--hunk", "1", "--", "f.txt"});
  EXPECT_EQ(out.exit_code, 0) << out.out;
  EXPECT_NE(out.out.find("kind=UnstageHunks\ndescribe=unstage exact hunks\npath=f.txt\n"), std::string::npos);
  EXPECT_EQ(repo.git("show :f.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\ntwelve\n");
  EXPECT_EQ(read_file(repo.path() / "f.txt"), worktree);
}

}  // namespace
}  // namespace ovix::probe
