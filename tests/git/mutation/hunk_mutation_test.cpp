// The hunk executor on real repositories: exactly the picked hunk reaches the index or leaves the
// worktree, line endings and missing final newlines stay as Git printed them, and a repository
// that moved since the diff is refused before Git applies anything.
#include "git/mutation/hunk_mutation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "git/identity/worktree_read.hpp"
#include "git/mutation/run_mutation.hpp"
#include "support/exact_diff.hpp"
#include "support/git_repo.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::mutation {
namespace {

using diff::DiffTarget;
using diff::ExactDiff;
using repository::HeadState;
using K = MutationKind;
using Args = std::vector<std::string>;

const DiffTarget kWorktree{DiffTarget::Worktree{}};
const DiffTarget kIndex{DiffTarget::Index{}};

// Binary mode keeps carriage returns as they are on disk. A file that cannot be opened reads as an
// empty string, so it shows up as a failed comparison rather than an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// "l1<eol>" ... "lN<eol>", with the listed lines replaced by "changed N".
std::string numbered(int count, std::initializer_list<int> changed = {}, const std::string& eol = "\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    bool is_changed = std::find(changed.begin(), changed.end(), i) != changed.end();
    // The ending follows the last line too, so numbered(3, {2}) is "l1\nchanged 2\nl3\n"; a test
    // that needs a missing final newline appends its own tail.
    text += (is_changed ? "changed " : "l") + std::to_string(i) + eol;
  }
  return text;
}

// Builds a request from the hunks at the given ordinals, which start at 1 and count across all
// files of the diff: {2} picks hunks[1] when there is one file.
MutationRequest plan(const ExactDiff& diff, std::initializer_list<std::size_t> ordinals, bool discard = false) {
  const auto ids = test::hunk_ids(diff, ordinals);
  // The commit ID is made up, yet requests built with it succeed below, so the check for a moved
  // repository rests on the identity held by the diff and not on this value.
  const HeadState head{HeadState::Branch{"main", std::string(40, 'c')}};
  const auto root = std::filesystem::path("/unused");
  auto built = discard ? MutationRequest::discard_hunks(root, root, head, diff, ids, 3, diff.request.paths)
                       : MutationRequest::stage_or_unstage_hunks(root, root, head, diff, ids, 3);
  // The fatal gtest assertions need a void function, so a refused plan is recorded as a failure
  // and an empty request is returned in its place.
  if (!built) {
    ADD_FAILURE() << built.error().display();
    return {};
  }
  return std::move(*built);
}

// The stages are collected while the mutation runs and the result is set once it returns, so a
// test can tell how far a refused run got.
struct Run {
  MutationResult result;
  std::vector<MutationStage> stages;
};

Run execute(MutationRequest request, const std::filesystem::path& repo, GitSettings settings = mutation_settings()) {
  // Plans are built with a placeholder path; both paths are pointed at the real repository here.
  // The request is a copy, so one plan can be executed several times.
  request.worktree_path = request.repository_path = repo;
  Run run;
  auto progress = MutationProgress::for_request(request, [&](MutationTaskEvent event) {
    // std::get throws for an event that is not progress, so another sort of event would fail the
    // test instead of being dropped.
    run.stages.push_back(std::get<MutationTaskEvent::Progress>(event.value).stage);
  });
  run.result = run_mutation(request, settings, platform::CancelToken(), progress);
  return run;
}

std::string failure(const MutationResult& result) {
  // get_if gives null when the result holds a success, which is why this can be streamed after any
  // assertion on a result.
  const auto* outcome = std::get_if<MutationOutcome>(&result);
  return outcome ? outcome->message + " | " + outcome->diagnostics : "(success)";
}

// Writes `bytes` exactly, carriage returns and a missing final newline included.
void write(const test::GitRepo& repo, const std::string& name, const std::string& bytes) {
  repo.dir().write(name, bytes);
}

// Three choices differ by kind: --cached targets the index alone, its absence targets the
// worktree, and --reverse takes a change out instead of putting it in. Discarding is therefore the
// reverse without --cached, which leaves the index as it is.
TEST(ApplyCommand, ArgumentsOfEachKindShareOnePatch) {
  struct Case {
    K kind;
    Args check;
    Args apply;
  } cases[] = {
      {K::StageHunks,
       {"apply", "--cached", "--whitespace=nowarn", "--check"},
       {"apply", "--cached", "--whitespace=nowarn"}},
      {K::UnstageHunks,
       {"apply", "--cached", "--whitespace=nowarn", "--reverse", "--check"},
       {"apply", "--cached", "--whitespace=nowarn", "--reverse"}},
      {K::DiscardHunks,
       {"apply", "--whitespace=nowarn", "--reverse", "--check"},
       {"apply", "--whitespace=nowarn", "--reverse"}},
  };
  for (const auto& c : cases) {
    MutationRequest request;
    request.kind = c.kind;
    request.repository_path = "/repo";
    request.hunk_plan = HunkPlan{{}, {}, std::make_shared<const std::string>("diff --git a/x b/x\n")};
    // Each command starts with the same global options, which Git requires before the subcommand;
    // only the tail depends on the kind.
    auto expect_args = [](const Args& tail) {
      Args args{"--no-optional-locks", "-C", "/repo"};
      args.insert(args.end(), tail.begin(), tail.end());
      return args;
    };
    // The flag adds just --check, with which Git tests whether the patch applies and changes
    // nothing. The two commands must otherwise match, or the check would say nothing about the
    // real run.
    const auto check = apply_command(request, true);
    const auto apply = apply_command(request, false);
    EXPECT_EQ(check.args, expect_args(c.check));
    EXPECT_EQ(apply.args, expect_args(c.apply));
    EXPECT_EQ(check.accepted_exit_codes, std::vector<std::int32_t>{0});
    // Not a copy: both runs read the bytes the builder made.
    EXPECT_EQ(check.stdin_bytes.get(), request.hunk_plan->patch.get());
    EXPECT_EQ(apply.stdin_bytes.get(), request.hunk_plan->patch.get());
  }
}

TEST(HunkMutation, StagesUnstagesAndDiscardsOneHunkAmongSeveral) {
  test::GitRepo repo;
  repo.commit_file("f.txt", numbered(30), "one");
  const std::string edited = numbered(30, {1, 15, 30});
  write(repo, "f.txt", edited);

  const auto diff = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(diff.files.size(), 1u);
  ASSERT_EQ(diff.files[0].hunks.size(), 3u);
  auto staged = execute(plan(diff, {2}), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(staged.result)) << failure(staged.result);
  // The order matters: the identity is compared first, then Git tests the patch, and only then is
  // anything written.
  EXPECT_EQ(staged.stages, (std::vector<MutationStage>{MutationStage::VerifyingExactScope,
                                                       MutationStage::CheckingGeneratedPatch,
                                                       MutationStage::ApplyingMutation}));
  EXPECT_EQ(repo.git("show :f.txt"), numbered(30, {15}));
  // Staging writes to the index alone, so the worktree still has all three edits.
  EXPECT_EQ(read_file(repo.path() / "f.txt"), edited);

  // Stage the last one too, then take the middle one back out of the index.
  const auto rest = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(rest.files[0].hunks.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(execute(plan(rest, {2}), repo.path()).result));
  const auto index = test::acquire_diff(repo, kIndex, {"f.txt"});
  ASSERT_EQ(index.files[0].hunks.size(), 2u);
  auto unstaged = execute(plan(index, {1}), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(unstaged.result)) << failure(unstaged.result);
  EXPECT_EQ(repo.git("show :f.txt"), numbered(30, {30}));
  EXPECT_EQ(read_file(repo.path() / "f.txt"), edited);

  // Discarding the first worktree hunk leaves the index and the other changes alone.
  const auto worktree = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(worktree.files[0].hunks.size(), 2u);
  auto discarded = execute(plan(worktree, {1}, true), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(discarded.result)) << failure(discarded.result);
  EXPECT_EQ(read_file(repo.path() / "f.txt"), numbered(30, {15, 30}));
  EXPECT_EQ(repo.git("show :f.txt"), numbered(30, {30}));
}

TEST(HunkMutation, KeepsCarriageReturnsAndMissingFinalNewlines) {
  test::GitRepo repo;
  // Switches conversion off whatever the user's own configuration says, so Git stores and prints
  // the carriage returns as they are.
  repo.sh("git config core.autocrlf false");
  const std::string committed = numbered(20, {}, "\r\n") + "tail";
  repo.commit_file("f.txt", committed, "one");
  write(repo, "f.txt", numbered(20, {1, 12}, "\r\n") + "tail end");

  const auto diff = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(diff.files[0].hunks.size(), 3u);
  // Git prints this marker for a last line without a newline. Losing it from the patch would make
  // the last line gain a newline or stop the patch from applying.
  EXPECT_NE(diff.files[0].hunks[2].patch.find("\\ No newline at end of file"), std::string::npos);
  // Two hunks of one file go into a single patch; leaving out the first must not stop the later
  // ones from applying.
  auto staged = execute(plan(diff, {2, 3}), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(staged.result)) << failure(staged.result);
  EXPECT_EQ(repo.git("show :f.txt"), numbered(20, {12}, "\r\n") + "tail end");

  const auto worktree = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(worktree.files[0].hunks.size(), 1u);
  auto discarded = execute(plan(worktree, {1}, true), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(discarded.result)) << failure(discarded.result);
  EXPECT_EQ(read_file(repo.path() / "f.txt"), numbered(20, {12}, "\r\n") + "tail end");
  // M in the first column and a blank in the second: the change is staged and the worktree equals
  // the index, byte for byte.
  EXPECT_EQ(repo.git("status --porcelain"), "M  f.txt\n");
}

TEST(HunkMutation, ConvertedLineEndingsKeepTheCommittedBytes) {
  test::GitRepo repo;
  repo.sh("git config core.autocrlf true");
  // Committed with LF; the worktree holds CRLF and the diff shows Git's LF view.
  repo.commit_file("f.txt", numbered(20), "one");
  // A commit does not rewrite the worktree file, so it is deleted and checked out again to let Git
  // write it with CRLF.
  repo.sh("rm f.txt && git checkout -- f.txt");
  ASSERT_EQ(read_file(repo.path() / "f.txt"), numbered(20, {}, "\r\n"));
  write(repo, "f.txt", numbered(20, {1, 12}, "\r\n"));

  const auto diff = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(diff.files[0].hunks.size(), 2u);
  // Git converts the worktree side to LF before comparing, so the line endings themselves are no
  // change and the patch carries no carriage return.
  EXPECT_EQ(diff.files[0].hunks[1].patch.find('\r'), std::string::npos);
  auto staged = execute(plan(diff, {2}), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(staged.result)) << failure(staged.result);
  // The index keeps LF, so staging one hunk does not turn the whole file into CRLF.
  EXPECT_EQ(repo.git("show :f.txt"), numbered(20, {12}));

  const auto worktree = test::acquire_diff(repo, kWorktree, {"f.txt"});
  ASSERT_EQ(worktree.files[0].hunks.size(), 1u);
  auto discarded = execute(plan(worktree, {1}, true), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(discarded.result)) << failure(discarded.result);
  EXPECT_EQ(read_file(repo.path() / "f.txt"), numbered(20, {12}, "\r\n"));
}

TEST(HunkMutation, TrailingBlanksStageDespiteAStrictWhitespaceSetting) {
  test::GitRepo repo;
  // With this setting git apply refuses a patch that adds trailing blanks; the --whitespace=nowarn
  // argument overrides it, and without that the staging below would fail.
  repo.sh("git config apply.whitespace error");
  repo.commit_file("f.txt", numbered(5), "one");
  write(repo, "f.txt", numbered(4) + "l5  \n");
  const auto diff = test::acquire_diff(repo, kWorktree, {"f.txt"});
  auto staged = execute(plan(diff, {1}), repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(staged.result)) << failure(staged.result);
  EXPECT_EQ(repo.git("show :f.txt"), numbered(4) + "l5  \n");
}

TEST(HunkMutation, AChangeSincePlanningIsRefusedBeforeAnyApply) {
  test::GitRepo repo;
  repo.commit_file("f.txt", numbered(10), "one");
  repo.commit_file("g.txt", numbered(3), "two");
  write(repo, "f.txt", numbered(10, {2}));
  // g.txt has no change and so no hunk, but naming it in the diff makes it part of the identity.
  // Ordinal 1 is the single hunk of f.txt.
  const auto diff = test::acquire_diff(repo, kWorktree, {"f.txt", "g.txt"});
  const auto request = plan(diff, {1});

  // Any file the diff covered counts, not only the touched one; so does HEAD.
  const char* changes[] = {"printf x >> f.txt", "printf x >> g.txt", "git add f.txt",
                           "git commit -q --allow-empty -m moved"};
  // The four changes hit one part each: the touched file, another covered file, the index, and
  // HEAD alone through an empty commit.
  for (const char* change : changes) {
    const std::string before = repo.git("rev-parse HEAD");
    repo.sh(change);
    test::RecordingGit git;
    auto settings = mutation_settings();
    // Runs Git through the recorder, so its argument lists can be searched afterwards.
    settings.program = git.program();
    auto run = execute(request, repo.path(), settings);
    ASSERT_TRUE(std::holds_alternative<MutationOutcome>(run.result)) << change;
    const auto& outcome = std::get<MutationOutcome>(run.result);
    EXPECT_EQ(outcome.failure_class, MutationFailureClass::StaleIdentityCheck) << change;
    EXPECT_EQ(outcome.message, "index, baseline, or worktree identity changed; exact hunk refresh required");
    EXPECT_FALSE(outcome.may_have_changed);
    EXPECT_EQ(run.stages, std::vector<MutationStage>{MutationStage::VerifyingExactScope});
    // The whole argument list is searched because global options such as -C come before the
    // subcommand. Finding no "apply" rules out the --check run as well.
    for (const auto& call : git.calls()) EXPECT_EQ(std::find(call.begin(), call.end(), "apply"), call.end());
    // Back to the planned state for the next change.
    repo.sh("git reset -q --soft " + before.substr(0, 40) + " && git reset -q && printf '" + numbered(10, {2}) +
            "' > f.txt && printf '" + numbered(3) + "' > g.txt");
  }
  // Restored exactly, the plan is good again.
  auto run = execute(request, repo.path());
  // The files were rewritten in each round, so success here also shows that the identity depends
  // on contents and not on modification times.
  EXPECT_TRUE(std::holds_alternative<MutationSuccess>(run.result)) << failure(run.result);
}

TEST(HunkMutation, AnIdentityThatCannotBeReadEndsItBeforeAnyApply) {
  test::GitRepo repo;
  repo.commit_file("d/f.txt", numbered(4), "one");
  write(repo, "d/f.txt", numbered(4, {1}));
  const auto request = plan(test::acquire_diff(repo, kWorktree, {"d/f.txt"}), {1});
  // Through the link d/f.txt still reads the same bytes, so comparing contents would find no
  // change; the path itself has to be refused.
  repo.sh("mv d e && ln -s e d");
  auto run = execute(request, repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationOutcome>(run.result));
  const auto& outcome = std::get<MutationOutcome>(run.result);
  // This differs from a stale identity: the current state could not be read, so there was nothing
  // to compare.
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::InvalidScope);
  EXPECT_EQ(outcome.message, "worktree path 'd/f.txt' crosses a symlink or non-directory ancestor");
  EXPECT_FALSE(outcome.may_have_changed);
  EXPECT_EQ(repo.git("diff --cached"), "");
}

// A file over the identity limit is diffed and kept in the identity by its digest: its own hunks
// are refused with the limit's text, a hunk of another file of the same diff is applied, and a
// change to the big file's bytes after planning still stops it.
TEST(HunkMutation, AFileOverTheIdentityLimitRefusesOnlyItsOwnHunks) {
  test::GitRepo repo;
  std::string big;
  // Each line takes 6 bytes plus its digits, 2288890 in all, which is over the limit of 1048576.
  for (int i = 0; i < 200000; ++i) big += "line " + std::to_string(i) + "\n";
  ASSERT_GT(big.size(), identity::kHunkIdentityLimit);
  write(repo, "d/big.txt", big);
  write(repo, "d/small.txt", numbered(4));
  repo.sh("git add -A && git commit -qm one");
  std::string edited = big;
  // Replaces six bytes with six, so the size stays the same and the edit is one hunk at the top of
  // the file.
  edited.replace(0, 6, "LINE 0");
  write(repo, "d/big.txt", edited);
  write(repo, "d/small.txt", numbered(4, {1}));

  const auto diff = test::acquire_diff(repo, kWorktree, {"d/big.txt", "d/small.txt"});
  ASSERT_EQ(diff.files.size(), 2u);
  ASSERT_TRUE(diff.identity.has_value());
  // Entries follow the order of the requested paths, so index 0 is the big file.
  EXPECT_EQ(diff.identity->worktree[0].kind, identity::WorktreeEntryKind::OverLimit);

  const HeadState head{HeadState::Branch{"main", std::string(40, 'c')}};
  const auto big_hunk = test::hunk_ids(diff, {1});
  // Both builders have to refuse, and they do so while planning: no request exists that could be
  // executed.
  for (const bool discard : {false, true}) {
    auto refused = discard ? MutationRequest::discard_hunks("/w", "/w", head, diff, big_hunk, 3, diff.request.paths)
                           : MutationRequest::stage_or_unstage_hunks("/w", "/w", head, diff, big_hunk, 3);
    ASSERT_FALSE(refused.has_value()) << discard;
    EXPECT_EQ(refused.error().display(), "worktree path 'd/big.txt' exceeds the 1048576 byte hunk identity limit");
  }

  // Ordinal 1 belongs to the big file, so the small file's hunk is number 2.
  const auto small = plan(diff, {2});
  // Only the big file changes here, so the refusal must come from its digest even though the
  // planned patch never touches it.
  repo.sh("printf x >> d/big.txt");
  auto stale = execute(small, repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationOutcome>(stale.result));
  EXPECT_EQ(std::get<MutationOutcome>(stale.result).failure_class, MutationFailureClass::StaleIdentityCheck);
  // With the bytes back in place the same plan runs, although the big file is still over the
  // limit.
  write(repo, "d/big.txt", edited);
  auto run = execute(small, repo.path());
  ASSERT_TRUE(std::holds_alternative<MutationSuccess>(run.result)) << failure(run.result);
  EXPECT_EQ(repo.git("diff --cached --name-only"), "d/small.txt\n");
}

}  // namespace
}  // namespace ovix::git::mutation
