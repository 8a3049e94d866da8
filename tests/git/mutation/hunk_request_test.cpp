// The hunk request builders on diffs acquired from real repositories: which hunks go into the
// patch and in what order, and every refusal in its checking order.
#include "git/mutation/hunk_request.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "git/mutation/mutation_request.hpp"
#include "support/exact_diff.hpp"
#include "support/git_repo.hpp"

namespace ovix::git::mutation {
namespace {

using diff::DiffTarget;
using diff::ExactDiff;
using repository::HeadState;
using Ids = std::vector<std::uint64_t>;
using Paths = std::vector<std::filesystem::path>;

// Checks how a diff read from a real repository and a list of hunk ids become a mutation request.
// The fixture commits two files and edits them, a test reads the diff through Git, and the stage
// or discard helper hands diff and ids to the builder. The result is either a request carrying a
// patch or an error, which the tests compare as display text. Refusals are provoked by copying a
// good diff and spoiling one field, so that each message can be tied to one cause.
const HeadState kHead{HeadState::Branch{"main", std::string(40, 'c')}};
const DiffTarget kWorktree{DiffTarget::Worktree{}};
const DiffTarget kIndex{DiffTarget::Index{}};

// "l1\n" ... "lN\n", with the listed lines replaced by "changed N".
std::string numbered(int count, std::initializer_list<int> changed = {}) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    bool is_changed = std::find(changed.begin(), changed.end(), i) != changed.end();
    text += (is_changed ? "changed " : "l") + std::to_string(i) + "\n";
  }
  return text;
}

// One builder serves both directions: the target stored in the diff decides between staging and
// unstaging, so a test picks the direction by the diff it acquires.
MutationRequest::Built stage(const ExactDiff& diff, const Ids& ids) {
  return MutationRequest::stage_or_unstage_hunks("/w", "/r", kHead, diff, ids, 5);
}

// Takes the extra list of paths that may be discarded; the builder compares the files of the
// selected hunks with it.
MutationRequest::Built discard(const ExactDiff& diff, const Ids& ids, const Paths& eligible) {
  return MutationRequest::discard_hunks("/w", "/r", kHead, diff, ids, 5, eligible);
}

// A built request gives a marker that equals none of the expected messages, so an unexpected
// success shows up as a plain text mismatch instead of an access to a missing error.
std::string refusal(const MutationRequest::Built& built) { return built ? "(built)" : built.error().display(); }

// a.txt with two hunks, b.txt with one, both changed in the worktree only.
struct HunkRequestTwoFiles : ::testing::Test {
  HunkRequestTwoFiles() {
    repo.sh("printf '" + numbered(12) + "' > a.txt && printf '" + numbered(3) + "' > b.txt && git add . && "
            "git commit -qm one && printf '" + numbered(12, {1, 12}) + "' > a.txt && printf '" +
            numbered(3, {2}) + "' > b.txt");
  }
  test::GitRepo repo;
};

TEST_F(HunkRequestTwoFiles, PatchFollowsTheDiffNotTheSelection) {
  // The paths are given out of order and with a repeat, to show that neither the diff's files nor
  // the identity paths keep that form.
  const auto diff = test::acquire_diff(repo, kWorktree, {"b.txt", "a.txt", "b.txt"});
  ASSERT_EQ(diff.files.size(), 2u);
  const auto& a = diff.files[0];
  const auto& b = diff.files[1];
  ASSERT_EQ(a.hunks.size(), 2u);
  // Ordinals start at 1 and run on across files, so {3, 2, 3} is the hunk of b.txt, the second
  // hunk of a.txt, and the first pick again.
  const auto ids = test::hunk_ids(diff, {3, 2, 3});

  auto request = stage(diff, ids);
  ASSERT_TRUE(request) << refusal(request);
  EXPECT_EQ(request->kind, MutationKind::StageHunks);
  EXPECT_EQ(request->paths, (Paths{"a.txt", "b.txt"}));
  // Three ids went in and two come out: the request holds them sorted and distinct, which is why
  // the expectation takes the smaller and larger of the first two.
  EXPECT_EQ(request->hunk_ids, (Ids{std::min(ids[0], ids[1]), std::max(ids[0], ids[1])}));
  EXPECT_TRUE(request->labels.empty());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(request->payload));
  EXPECT_EQ(request->request_id, 5u);
  EXPECT_EQ(request->expected_head, kHead);
  EXPECT_EQ(request->worktree_path, "/w");
  EXPECT_EQ(request->repository_path, "/r");
  ASSERT_TRUE(request->hunk_plan);
  EXPECT_EQ(request->hunk_plan->expected_identity, *diff.identity);
  // The request's own paths, sorted and distinct: the identity covers them, not only the touched files.
  EXPECT_EQ(request->hunk_plan->identity_paths, (Paths{"a.txt", "b.txt"}));
  ASSERT_TRUE(request->hunk_plan->patch);
  // A file's header appears once, before its chosen hunks, and a.txt precedes b.txt as in the diff
  // although b.txt was picked first.
  EXPECT_EQ(*request->hunk_plan->patch, a.header + a.hunks[1].patch + b.header + b.hunks[0].patch);

  // Every hunk picked gives back Git's own output, byte for byte.
  auto all = stage(diff, test::hunk_ids(diff, {3, 1, 2}));
  ASSERT_TRUE(all);
  EXPECT_EQ(*all->hunk_plan->patch, *diff.patch);
}

TEST_F(HunkRequestTwoFiles, IndexDiffUnstagesAndDiscardNeedsEligiblePaths) {
  // Staging a.txt moves its two hunks into the index diff, so the same helper now yields an
  // unstage request.
  repo.sh("git add a.txt");
  const auto staged = test::acquire_diff(repo, kIndex, {"a.txt"});
  auto unstage = stage(staged, test::hunk_ids(staged, {1}));
  ASSERT_TRUE(unstage) << refusal(unstage);
  EXPECT_EQ(unstage->kind, MutationKind::UnstageHunks);
  // The path is eligible here, so the refusal can only come from the target: discarding works on
  // worktree diffs, not on index diffs.
  EXPECT_EQ(refusal(discard(staged, test::hunk_ids(staged, {1}), {"a.txt"})),
            "the selected diff target cannot be mutated");

  const auto diff = test::acquire_diff(repo, kWorktree, {"b.txt"});
  const auto ids = test::hunk_ids(diff, {1});
  auto discarded = discard(diff, ids, {"z", "b.txt", "a.txt"});
  ASSERT_TRUE(discarded) << refusal(discarded);
  EXPECT_EQ(discarded->kind, MutationKind::DiscardHunks);
  // The eligible list only permits; its other entries do not enter the request.
  EXPECT_EQ(discarded->paths, Paths{"b.txt"});
  const std::string needs_exact = "discard requires an exact tracked, non-conflicted worktree hunk";
  // Eligibility needs the whole path to be equal. A child such as b.txt/c or a prefix such as b
  // does not cover b.txt.
  EXPECT_EQ(refusal(discard(diff, ids, {"a.txt", "b.txt/c", "b"})), needs_exact);
  EXPECT_EQ(refusal(discard(diff, ids, {})), needs_exact);
  // One bad entry in the eligible list refuses the discard, even though b.txt itself is listed.
  EXPECT_EQ(refusal(discard(diff, ids, {"b.txt", "../b.txt"})), needs_exact);
  // The builder's own refusals come first.
  EXPECT_EQ(refusal(discard(diff, {}, {})), "no hunk was selected");
}

TEST_F(HunkRequestTwoFiles, RefusalsInCheckingOrder) {
  const auto diff = test::acquire_diff(repo, kWorktree, {"a.txt", "b.txt"});
  const auto good = test::hunk_ids(diff, {1});
  const std::string not_actionable = "the selected hunk is not actionable";

  // Whitespace-filtered diffs carry no identity either; the review-only refusal comes first.
  const auto ws = test::acquire_diff(repo, kWorktree, {"a.txt"}, true);
  EXPECT_FALSE(ws.identity);
  EXPECT_EQ(refusal(stage(ws, test::hunk_ids(ws, {1}))),
            "whitespace-filtered hunks are review-only; select an exact hunk");

  // The selection is empty as well, so this message shows that the identity is checked before the
  // selection.
  auto no_identity = diff;
  no_identity.identity.reset();
  EXPECT_EQ(refusal(stage(no_identity, {})), "the diff has no freshness identity and must be refreshed");
  EXPECT_EQ(refusal(stage(diff, {})), "no hunk was selected");

  auto commit = diff;
  commit.request.target = DiffTarget{DiffTarget::Commit{"HEAD"}};
  EXPECT_EQ(refusal(stage(commit, good)), "the selected diff target cannot be mutated");
  // With the identity gone too, the message stays the same, which places the target check before
  // the identity check.
  commit.identity.reset();
  EXPECT_EQ(refusal(stage(commit, good)), "the selected diff target cannot be mutated");

  // The common builder, handed a kind directly, still finds a commit diff not actionable.
  commit.identity = diff.identity;
  EXPECT_EQ(refusal(MutationRequest::from_hunks("/w", "/r", kHead, commit, good, 1, MutationKind::StageHunks)),
            not_actionable);

  Ids unknown = good;
  // Flipping the lowest bit gives an id that differs from the good one. The good id is still in
  // the list, so a single unknown id refuses the whole selection instead of being dropped.
  unknown.push_back(good[0] ^ 1);
  EXPECT_EQ(refusal(stage(diff, unknown)), not_actionable);

  auto truncated = diff;
  // The selected hunk itself is intact; a notice that the file list was cut is enough to refuse
  // it.
  truncated.notices.push_back({diff::TruncationNotice::Kind::FileListTruncated, 2});
  EXPECT_EQ(refusal(stage(truncated, good)), not_actionable);

  auto filtered = diff;
  // The flag is set on the hunk alone while the diff's request stays exact, so the answer is the
  // general refusal and not the review-only one.
  filtered.files[0].hunks[0].ignore_whitespace = true;
  EXPECT_EQ(refusal(stage(filtered, good)), not_actionable);
  // The other file's hunk is still fine.
  EXPECT_TRUE(stage(filtered, test::hunk_ids(diff, {3})));

  auto pathless = diff;
  pathless.files[0].old_path.reset();
  pathless.files[0].new_path.reset();
  EXPECT_EQ(refusal(stage(pathless, good)), not_actionable);

  for (auto status : {diff::FileStatus::Renamed, diff::FileStatus::Copied, diff::FileStatus::ModeChanged,
                      diff::FileStatus::Binary}) {
    auto odd = diff;
    odd.files[0].status = status;
    // Only the status differs from the diff that builds, so patch text that looks usable does not
    // make these kinds of change actionable.
    EXPECT_EQ(refusal(stage(odd, good)), not_actionable);
  }
  auto special = diff;
  special.files[0].special = diff::SpecialKind{diff::SpecialKind::UnsupportedMode{0160000}};
  EXPECT_EQ(refusal(stage(special, good)), not_actionable);

  auto unsafe = diff;
  // The selected hunk lies in a.txt, yet the added path refuses the request, because the paths of
  // the diff's request are checked and not just those of touched files.
  unsafe.request.paths.emplace_back("../x");
  EXPECT_EQ(refusal(stage(unsafe, good)), "mutation path is not a safe repository-relative path: '../x'");
}

TEST(HunkRequest, RenamedFilesAreNotActionableAddedAndDeletedAre) {
  test::GitRepo repo;
  repo.sh("printf '" + numbered(8) + "' > old.txt && printf 'gone\\n' > del.txt && git add . && git commit -qm one");
  // Seven of the eight lines stay the same, well above Git's default similarity threshold, so the
  // move is reported as a rename with one hunk instead of a deletion and an addition.
  repo.sh("git mv old.txt new.txt && printf '" + numbered(8, {8}) + "' > new.txt && git rm -q del.txt && "
          "printf 'fresh\\n' > add.txt && git add .");
  const auto diff = test::acquire_diff(repo, kIndex, {});
  ASSERT_EQ(diff.files.size(), 3u);
  std::size_t ordinal = 0;
  for (const auto& file : diff.files) {
    ++ordinal;
    // Each of the three files has exactly one hunk, so the file's position also serves as the
    // hunk's ordinal.
    auto built = stage(diff, test::hunk_ids(diff, {ordinal}));
    if (file.status == diff::FileStatus::Renamed) {
      EXPECT_EQ(refusal(built), "the selected hunk is not actionable");
      continue;
    }
    ASSERT_TRUE(built) << refusal(built);
    // Deleted files by their old path, added files by their new one.
    EXPECT_EQ(built->paths, Paths{file.status == diff::FileStatus::Deleted ? "del.txt" : "add.txt"});
  }
}

TEST(SelectFileHunks, BinarySearchInSortedIdsKeepsFileOrder) {
  std::vector<diff::DiffHunk> hunks(4);
  hunks[0].id = 40;
  hunks[1].id = 10;
  hunks[2].id = 30;
  hunks[3].id = 20;
  // The ids must be sorted for the binary search. 25 matches no hunk and is passed over, and hunk
  // 30 is not selected, which leaves 40, 10 and 20 in file order.
  const Ids sorted = {10, 20, 25, 40};
  auto selected = select_file_hunks(hunks, sorted);
  ASSERT_EQ(selected.size(), 3u);
  // The result points into the caller's vector, so that vector has to outlive the selection and
  // must not reallocate meanwhile.
  EXPECT_EQ(selected[0], &hunks[0]);
  EXPECT_EQ(selected[1], &hunks[1]);
  EXPECT_EQ(selected[2], &hunks[3]);
  EXPECT_TRUE(select_file_hunks(hunks, {}).empty());
}

}  // namespace
}  // namespace ovix::git::mutation
