/*
 * Covers requests that act on whole paths, from splitting paths into batches to running Git and
 * reporting the outcome. A request is built by hand, optionally given the identity of its paths as
 * at confirmation, and passed to execute, which runs it and records the progress stages. Scope and
 * identity are verified first, and only then are the batches applied one after another. Real
 * repositories show the effect, a recording Git shows the exact calls, and small scripts stand in
 * for Git to produce failures.
 */
#include "git/mutation/path_mutation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "git/identity/index_identity.hpp"
#include "git/identity/worktree_read.hpp"
#include "git/mutation/run_mutation.hpp"
#include "support/fake_program.hpp"
#include "support/git_repo.hpp"
#include "support/recording_git.hpp"

namespace ovix::git::mutation {
namespace {

using repository::HeadState;
using repository::OperationKind;
using K = MutationKind;
using Paths = std::vector<std::filesystem::path>;

std::vector<std::size_t> batch_sizes(const Paths& paths) {
  std::vector<std::size_t> sizes;
  for (auto batch : path_batches(paths)) sizes.push_back(batch.size());
  return sizes;
}

// The number in front keeps names distinct, and while it has four digits, creation order is also
// sorted order, which the batch tests index by. The length must be at least that of the number,
// because the subtraction is unsigned and would wrap.
Paths numbered(std::size_t count, std::size_t length) {
  Paths paths;
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = std::to_string(1000 + i);
    paths.emplace_back(name + std::string(length - name.size(), 'x'));
  }
  return paths;
}

TEST(PathBatches, WeightAndSplits) {
  // The weight is two for each UTF-16 unit plus one for the path, so three letters give 2 * 3 + 1
  // = 7.
  EXPECT_EQ(path_weight("abc"), 7u);
  EXPECT_EQ(path_weight("\xc3\xa9"), 3u);          // one unit
  EXPECT_EQ(path_weight("\xf0\x9f\x98\x80"), 5u);  // a surrogate pair
  EXPECT_EQ(path_weight("a\xff\xfe"), 7u);         // each bad byte becomes one U+FFFD
  EXPECT_EQ(path_weight(""), 1u);

  EXPECT_EQ(batch_sizes({}), std::vector<std::size_t>{});
  // Each path weighs 9, far from the weight limit, so the split after 128 comes from the limit on
  // the number of paths.
  EXPECT_EQ(batch_sizes(numbered(129, 4)), (std::vector<std::size_t>{128, 1}));
  // Here the weight decides: a path weighs 401, 40 of them make 16040, and a 41st would give
  // 16441, over 16384.
  EXPECT_EQ(batch_sizes(numbered(128, 200)), (std::vector<std::size_t>{40, 40, 40, 8}));
  // Exactly at the weight limit still fits: 8001 + 8383 = 16384; one unit more does not.
  EXPECT_EQ(batch_sizes({std::string(4000, 'a'), std::string(4191, 'b')}), std::vector<std::size_t>{2});
  EXPECT_EQ(batch_sizes({std::string(4000, 'a'), std::string(4192, 'b')}), (std::vector<std::size_t>{1, 1}));

  // A heavy path stands alone; the one before closes its batch, the one after starts anew.
  Paths heavy = {"a", "b", std::string(10000, 'h'), "c"};
  // This single path is over the limit of 16384 by itself. It is still sent, in a batch of its
  // own, instead of being dropped or refused.
  EXPECT_EQ(path_weight(heavy[2]), 20001u);
  EXPECT_EQ(batch_sizes(heavy), (std::vector<std::size_t>{2, 1, 1}));
  EXPECT_EQ(batch_sizes({std::string(10000, 'h')}), std::vector<std::size_t>{1});
}

MutationRequest request(K kind, Paths paths, const std::filesystem::path& repo,
                        HeadState head = HeadState{HeadState::Branch{"main", std::string(40, 'a')}}) {
  MutationRequest r;
  // Differs from the repository on purpose: progress events must carry this path, while Git must
  // be run in repository_path.
  r.worktree_path = "/opened/here";
  r.repository_path = repo;
  r.paths = std::move(paths);
  // The default head is a made-up commit id. Runs with it succeed, so for these path kinds the id
  // is not held against the repository's HEAD; the tests vary only whether the head is unborn.
  r.expected_head = std::move(head);
  r.request_id = 42;
  r.kind = kind;
  return r;
}

// A discard or clean as confirmed: with its paths' identity as they are now.
MutationRequest confirmed(MutationRequest r) {
  // The identity describes the repository at the moment of this call, so edits meant to make it
  // stale must come after it. If the read fails, the test is marked failed and the request goes on
  // without an identity.
  auto identity = identity::read_path_identity(r.repository_path, r.paths, mutation_settings(), {});
  EXPECT_TRUE(identity.has_value()) << identity.error().display();
  if (identity) r.path_identity = std::move(*identity);
  return r;
}

TEST(PathCommands, ArgumentsOfEachKind) {
  using Args = std::vector<std::string>;
  const Args prefix = {"--no-optional-locks", "-C", "/r", "--literal-pathspecs"};
  // A path that looks like an option shows why the separator is needed: after -- Git takes -n as a
  // file name.
  const Paths batch = {"-n", "a b"};
  struct Case {
    K kind;
    bool unborn;
    Args args;
  } cases[] = {
      {K::StagePaths, false, {"add"}},
      {K::UnstagePaths, false, {"restore", "--staged"}},
      {K::UnstagePaths, true, {"rm", "--cached", "--force", "--ignore-unmatch", "--quiet"}},
      {K::DiscardTrackedChanges, false, {"restore", "--worktree"}},
      {K::DeleteUntrackedPaths, false, {"clean", "-f", "-q"}},
      {K::StagePaths, true, {"add"}},
  };
  for (const auto& c : cases) {
    HeadState head = c.unborn ? HeadState{HeadState::Unborn{"main"}} : HeadState{HeadState::Detached{"d"}};
    auto builder = path_command_builder(c.kind);
    ASSERT_TRUE(builder);
    // The request has no paths of its own here, so those in the arguments can only come from the
    // batch.
    auto command = (*builder)(request(c.kind, {}, "/r", head), batch);
    Args expected = prefix;
    expected.insert(expected.end(), c.args.begin(), c.args.end());
    expected.insert(expected.end(), {"--", "-n", "a b"});
    EXPECT_EQ(command.args, expected);
    EXPECT_EQ(command.accepted_exit_codes, std::vector<std::int32_t>{0});
    EXPECT_FALSE(command.stdin_bytes);
  }
  // Kinds that do not act on whole paths get no builder, so the caller has to test the result
  // before using it.
  for (auto kind : {K::StageHunks, K::Commit, K::CreateStash}) EXPECT_FALSE(path_command_builder(kind));
}

struct Run {
  MutationResult result;
  std::vector<MutationStage> stages;

  // Throws when the run succeeded. Assertions may still stream it after checking for success,
  // because the streamed part is evaluated only when the assertion fails.
  const MutationOutcome& outcome() const { return std::get<MutationOutcome>(result); }
  bool succeeded() const { return std::holds_alternative<MutationSuccess>(result); }
};

Run execute(const MutationRequest& r, const std::string& program = "git",
            platform::CancelToken cancel = platform::CancelToken()) {
  Run run;
  // The callback writes into run by reference, so it may be called only while this function is
  // active; run_mutation does its work before returning. An event of another type than Progress
  // would make std::get throw.
  MutationProgress progress = MutationProgress::for_request(r, [&](MutationTaskEvent event) {
    const auto& p = std::get<MutationTaskEvent::Progress>(event.value);
    EXPECT_EQ(p.worktree, r.worktree_path);
    EXPECT_EQ(p.request_id, r.request_id);
    run.stages.push_back(p.stage);
  });
  auto settings = mutation_settings();
  settings.program = program;
  run.result = run_mutation(r, settings, cancel, progress);
  return run;
}

// A run that reached Git shows both stages whether or not the command succeeded. A refusal stops
// after the first, which is how the tests tell the two apart.
const std::vector<MutationStage> kBothStages = {MutationStage::VerifyingExactScope, MutationStage::ApplyingMutation};

TEST(PathMutation, StagesOnceInSortedOrder) {
  test::GitRepo repo;
  repo.commit_file("a", "1\n", "one");
  repo.sh("printf 2 > a && printf new > b");
  test::RecordingGit git;
  auto r = request(K::StagePaths, {"b", "a", "a"}, repo.path());
  auto run = execute(r, git.program());
  ASSERT_TRUE(run.succeeded()) << run.outcome().message;
  EXPECT_EQ(std::get<MutationSuccess>(run.result), MutationSuccess::of(r));
  EXPECT_EQ(run.stages, kBothStages);
  EXPECT_EQ(repo.git("diff --cached --name-only"), "a\nb\n");
  // Equality with a one-element list also proves that staging runs no further Git command, such as
  // a separate identity read.
  EXPECT_EQ(git.calls(), (std::vector<std::vector<std::string>>{{"--no-optional-locks", "-C", repo.path().string(),
                                                                 "--literal-pathspecs", "add", "--", "a", "b"}}));
}

TEST(PathMutation, UnstageOnAnUnbornBranchKeepsTheFiles) {
  test::GitRepo repo;
  repo.sh("printf 1 > a && git add a");
  // `x` is unknown to Git and ignored.
  auto run = execute(request(K::UnstagePaths, {"a", "x"}, repo.path(), HeadState{HeadState::Unborn{"main"}}));
  ASSERT_TRUE(run.succeeded()) << run.outcome().message;
  EXPECT_EQ(repo.git("ls-files --stage"), "");
  EXPECT_TRUE(std::filesystem::exists(repo.path() / "a"));
}

TEST(PathMutation, UnstageDiscardAndCleanOnABornBranch) {
  test::GitRepo repo;
  repo.commit_file("t", "1\n", "one");
  // t gets three versions: 1 in the commit, 2 in the index and 3 in the worktree. The folder n is
  // a repository of its own with a file in it.
  repo.sh(
      "printf 2 > t && git add t && printf 3 > t && printf u > u && mkdir -p n && git -C n init -q && "
      "printf x > n/f");
  auto unstage = execute(request(K::UnstagePaths, {"t"}, repo.path()));
  ASSERT_TRUE(unstage.succeeded()) << unstage.outcome().message;
  EXPECT_EQ(repo.git("diff --cached --name-only"), "");
  EXPECT_EQ(repo.dir().read("t"), "3");

  // Depends on the unstage before it: restore --worktree copies from the index, which now holds 1
  // again. With 2 still staged, the file would end up as 2.
  auto discard = execute(confirmed(request(K::DiscardTrackedChanges, {"t"}, repo.path())));
  ASSERT_TRUE(discard.succeeded()) << discard.outcome().message;
  EXPECT_EQ(repo.dir().read("t"), "1\n");

  auto clean = execute(confirmed(request(K::DeleteUntrackedPaths, {"u", "n"}, repo.path())));
  ASSERT_TRUE(clean.succeeded()) << clean.outcome().message;
  EXPECT_EQ(clean.stages, kBothStages);
  EXPECT_FALSE(std::filesystem::exists(repo.path() / "u"));
  // A nested repository is never removed without a second force.
  EXPECT_TRUE(std::filesystem::exists(repo.path() / "n" / "f"));
}

// Another program saves while the confirmation is open: the discard or clean changes nothing and
// says the state is stale. Changes that leave the confirmed identity as it was do not stop it.
TEST(PathMutation, DiscardAndCleanRefuseWhatChangedSinceTheConfirmation) {
  // Ten bytes over the identity's limit on content, so the rows for this file test how a file too
  // large to be read in full is recognised.
  const std::string big(identity::kHunkIdentityLimit + 10, 'b');
  struct Case {
    const char* name;
    K kind;
    Paths paths;
    const char* between;  // run after the identity was taken
    // Says whether the step in between must lead to a refusal. The rows that expect success matter
    // as much: a new time stamp on t alone must not block a discard.
    bool stale;
    // Must be set in each row marked stale, because the check at the end builds a string from it;
    // the other rows leave it null and skip that check.
    const char* kept;  // a path whose bytes must survive a refusal
  } cases[] = {
      {"edited tracked file", K::DiscardTrackedChanges, {"t"}, "sed -i '50s/.*/NEW WORK/' t", true, "t"},
      {"touched only", K::DiscardTrackedChanges, {"t"}, "touch -d '2001-02-03' t", false, nullptr},
      {"deleted file recreated", K::DiscardTrackedChanges, {"gone"}, "printf back > gone", true, "gone"},
      {"worktree edit staged", K::DiscardTrackedChanges, {"t"}, "git add t", true, "t"},
      {"new commit", K::DiscardTrackedChanges, {"t"}, "git commit -q --allow-empty -m more", true, "t"},
      {"one of a folder's files", K::DiscardTrackedChanges, {"d/x", "d/y"}, "printf again >> d/y", true, "d/y"},
      {"file over the byte limit rewritten", K::DiscardTrackedChanges, {"huge"}, "sed -i 's/^b/c/' huge", true,
       "huge"},
      {"file over the byte limit unchanged", K::DiscardTrackedChanges, {"huge"}, "true", false, nullptr},
      {"untracked file edited", K::DeleteUntrackedPaths, {"u"}, "printf more >> u", true, "u"},
      {"untracked file staged", K::DeleteUntrackedPaths, {"u"}, "git add u", true, "u"},
      {"untracked file unchanged", K::DeleteUntrackedPaths, {"u"}, "true", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh repository for each row, since a successful discard or clean changes the files the
    // next row would start from.
    test::GitRepo repo;
    std::string lines;
    for (int i = 1; i <= 100; ++i) lines += std::to_string(i) + "\n";
    repo.dir().write("t", lines);
    repo.dir().write("gone", "tracked");
    repo.dir().write("d/x", "x");
    repo.dir().write("d/y", "y");
    repo.dir().write("huge", big);
    repo.git("add -A");
    repo.git("commit -q -m base");
    repo.sh("sed -i '10s/.*/ten/' t && rm gone && printf x2 > d/x && printf y2 > d/y && printf 'c\n' >> huge && "
            "printf u > u");

    auto r = confirmed(request(c.kind, c.paths, repo.path()));
    // Has to sit between taking the identity and running the request. Staging t or adding an empty
    // commit leaves the bytes of t alone and must be noticed all the same, so the identity covers
    // more than file content.
    repo.sh(c.between);
    // Read after the step in between, because what must survive is the other program's new content
    // and not the confirmed one.
    const std::string before = c.kept ? repo.sh(std::string("cat ") + c.kept) : "";
    auto run = execute(r);
    if (!c.stale) {
      ASSERT_TRUE(run.succeeded()) << run.outcome().message;
      EXPECT_EQ(run.stages, kBothStages);
      continue;
    }
    ASSERT_FALSE(run.succeeded());
    const auto& outcome = run.outcome();
    EXPECT_EQ(outcome.failure_class, MutationFailureClass::StaleIdentityCheck);
    EXPECT_EQ(outcome.message, kPathIdentityChanged);
    EXPECT_FALSE(outcome.may_have_changed);
    // ApplyingMutation is missing, so the refusal came before any batch was started, in line with
    // may_have_changed being false.
    EXPECT_EQ(run.stages, std::vector<MutationStage>{MutationStage::VerifyingExactScope});
    EXPECT_EQ(repo.sh(std::string("cat ") + c.kept), before);
  }
}

TEST(PathMutation, DiscardOrCleanWithoutAConfirmedIdentityRunsNoGit) {
  test::GitRepo repo;
  repo.commit_file("t", "1\n", "one");
  repo.sh("printf 2 > t && printf u > u");
  test::RecordingGit git;
  for (const auto& [kind, path] : {std::pair{K::DiscardTrackedChanges, "t"}, std::pair{K::DeleteUntrackedPaths, "u"}}) {
    // The request skips confirmed on purpose. Missing identity is an invalid scope and not a stale
    // one, and it is found without asking Git, as the empty call list below shows.
    auto run = execute(request(kind, {path}, repo.path()), git.program());
    ASSERT_FALSE(run.succeeded());
    EXPECT_EQ(run.outcome().failure_class, MutationFailureClass::InvalidScope);
    EXPECT_EQ(run.outcome().message, kMissingPathIdentity);
  }
  EXPECT_TRUE(git.calls().empty());
  EXPECT_EQ(repo.dir().read("t"), "2");
  EXPECT_EQ(repo.dir().read("u"), "u");
}

TEST(PathMutation, RefusedPathsRunNoGit) {
  test::GitRepo repo;
  // link leads to a real folder inside the repository, and link/f would reach an existing file.
  // The path is refused anyway, since the check looks at the ancestors and not at where they end.
  repo.sh("mkdir d && ln -s d link && printf 1 > d/f && printf 2 > ok");
  test::RecordingGit git;
  struct Case {
    Paths paths;
    const char* message;
  } cases[] = {
      {{"ok", "link/f"}, "worktree path 'link/f' crosses a symlink or non-directory ancestor"},
      {{"ok/x"}, "worktree path 'ok/x' crosses a symlink or non-directory ancestor"},
      {{"ok", "../x"}, "mutation path is not a safe repository-relative path: '../x'"},
  };
  for (const auto& c : cases) {
    auto run = execute(request(K::StagePaths, c.paths, repo.path()), git.program());
    ASSERT_FALSE(run.succeeded());
    const auto& outcome = run.outcome();
    EXPECT_EQ(outcome.failure_class, MutationFailureClass::InvalidScope);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_FALSE(outcome.may_have_changed);
    EXPECT_FALSE(outcome.exit_code);
    EXPECT_EQ(outcome.paths, c.paths);  // the request's, as given
    EXPECT_EQ(run.stages, std::vector<MutationStage>{MutationStage::VerifyingExactScope});
  }
  EXPECT_TRUE(git.calls().empty());
  EXPECT_EQ(repo.git("ls-files --stage"), "");
}

TEST(PathMutation, FirstFailingBatchStopsTheRest) {
  test::GitRepo repo;
  Paths paths = numbered(81, 200);  // batches of 40, 40 and 1
  for (const auto& path : paths) {
    // Index 60 lies in the second batch, which covers 40 to 79. Leaving that one file out makes
    // the second command fail after the first has succeeded.
    if (path != paths[60]) repo.dir().write(path.native(), "x");
  }
  test::RecordingGit git;
  auto run = execute(request(K::StagePaths, paths, repo.path()), git.program());
  ASSERT_FALSE(run.succeeded());
  const auto& outcome = run.outcome();
  EXPECT_EQ(outcome.failure_class, MutationFailureClass::Command);
  EXPECT_EQ(outcome.exit_code, 128);
  EXPECT_NE(outcome.diagnostics.find("did not match any files"), std::string::npos) << outcome.diagnostics;
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of Git's text open.
  EXPECT_EQ(outcome.message.rfind("Git exited unsuccessfully (Some(128)): fatal: pathspec", 0), 0u) << outcome.message;
  EXPECT_TRUE(outcome.may_have_changed);
  EXPECT_EQ(run.stages, kBothStages);

  auto calls = git.calls();
  ASSERT_EQ(calls.size(), 2u);
  // Six arguments come before the paths: three options, the value of -C, the subcommand and the
  // separator.
  EXPECT_EQ(calls[0].size(), 6u + 40u);
  EXPECT_EQ(calls[1].back(), paths[79].native());
  std::string staged = repo.git("ls-files");
  // Batches already applied are not rolled back: path 39 from the first stays staged, while path
  // 80 from the third was never tried. A caller has to reload the state after such a failure.
  EXPECT_NE(staged.find(paths[39].native()), std::string::npos);
  EXPECT_EQ(staged.find(paths[80].native()), std::string::npos);
}

TEST(PathMutation, RunnerFailuresKeepTheirClass) {
  test::GitRepo repo;
  test::TempDir bin;
  struct Case {
    const char* body;
    bool cancelled;
    MutationFailureClass failure_class;
    std::optional<std::int32_t> exit_code;
    const char* message;
    const char* diagnostics;
  } cases[] = {
      {"printf 'no\\n' >&2; exit 3", false, MutationFailureClass::Command, 3, "Git exited unsuccessfully (Some(3)): no",
       "no\n"},
      {"kill -9 $$", false, MutationFailureClass::Command, std::nullopt, "Git exited unsuccessfully (None): ", ""},
      {"exit 0", true, MutationFailureClass::Cancelled, std::nullopt, "Git command was cancelled", ""},
      {"head -c 20000 /dev/zero >&2", false, MutationFailureClass::OutputLimit, std::nullopt,
       "Git standard error exceeded the 16384 byte limit", ""},
  };
  for (const auto& c : cases) {
    auto program = test::write_script(bin, "git", c.body);
    platform::CancelToken cancel;
    if (c.cancelled) cancel.cancel();
    auto run = execute(request(K::StagePaths, {"a"}, repo.path()), program.string(), cancel);
    ASSERT_FALSE(run.succeeded()) << c.body;
    const auto& outcome = run.outcome();
    EXPECT_EQ(outcome.failure_class, c.failure_class) << c.body;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.body;
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.diagnostics, c.diagnostics);
    EXPECT_FALSE(outcome.diagnostics_truncated);
    // True even for the cancelled run: once the apply stage is reached, the outcome does not claim
    // that nothing changed.
    EXPECT_TRUE(outcome.may_have_changed) << c.body;
  }

  auto slow = test::write_script(bin, "slow", "sleep 5");
  auto settings = mutation_settings();
  settings.program = slow.string();
  // Far below the five seconds the script sleeps, so the run can end in time only through the
  // timeout.
  settings.timeout = std::chrono::milliseconds(100);
  const auto r = request(K::StagePaths, {"a"}, repo.path());
  // A null callback is accepted, so progress reporting is optional.
  auto timed_out = run_mutation(r, settings, platform::CancelToken(), MutationProgress::for_request(r, nullptr));
  ASSERT_TRUE(std::holds_alternative<MutationOutcome>(timed_out));
  EXPECT_EQ(std::get<MutationOutcome>(timed_out).failure_class, MutationFailureClass::TimedOut);
  EXPECT_EQ(std::get<MutationOutcome>(timed_out).message, "Git command timed out after 100ms");
}

TEST(PathMutation, CredentialsNeverReachTheOutcome) {
  test::GitRepo repo;
  test::TempDir bin;
  // The address carries a secret in two places, before the host and in the query, and both must
  // go.
  auto program = test::write_script(bin, "git", "echo 'fatal: https://bob:hunter2@h/x?token=SECRET' >&2; exit 1");
  auto run = execute(request(K::StagePaths, {"a"}, repo.path()), program.string());
  ASSERT_FALSE(run.succeeded());
  const auto& outcome = run.outcome();
  // The message is built from the diagnostics without the final line break, so both texts are
  // checked: cleaning just one would still leak the secret through the other.
  EXPECT_EQ(outcome.message, "Git exited unsuccessfully (Some(1)): fatal: https://h/x");
  EXPECT_EQ(outcome.diagnostics, "fatal: https://h/x\n");
  for (const auto* text : {&outcome.message, &outcome.diagnostics}) {
    EXPECT_EQ(text->find("hunter2"), std::string::npos);
    EXPECT_EQ(text->find("SECRET"), std::string::npos);
  }
}

}  // namespace
}  // namespace ovix::git::mutation
