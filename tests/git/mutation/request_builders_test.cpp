/*
 * Exercises the static builders that turn user input into a MutationRequest without running Git.
 * Helpers supply a sound default head, draft or path list, and a test changes one part and
 * compares the refusal text or the fields of the result. Builders that can refuse return a value
 * or an error, while switching or deleting a branch and creating a stash return the request
 * directly. Much of the content pins which check wins when several would fail, because that
 * decides the message the user sees.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "git/mutation/mutation_request.hpp"

namespace ovix::git::mutation {
namespace {

using repository::HeadState;
using repository::OperationAction;
using repository::OperationKind;
using repository::OperationState;
using E = MutationRequestError::Kind;
using K = MutationKind;

// Forty characters, the length of a SHA-1 object id; the branch builder has to copy it from the
// head into its payload.
const std::string kId(40, 'c');

HeadState branch_head() { return HeadState{HeadState::Branch{"main", kId}}; }
HeadState unborn_head() { return HeadState{HeadState::Unborn{"main"}}; }

MutationRequest::Built paths_request(K kind, std::vector<std::filesystem::path> paths) {
  return MutationRequest::path_mutation(7, "/w", "/r", branch_head(), kind, OperationKind::Merge, std::move(paths));
}

std::string refusal(const MutationRequest::Built& built) { return built ? "(built)" : built.error().display(); }

TEST(PathMutationRequest, RefusesHunkKindsThenOtherKindsThenUnsafePaths) {
  for (auto kind : {K::StageHunks, K::UnstageHunks, K::DiscardHunks}) {
    // The kind is refused before the paths are looked at.
    EXPECT_EQ(refusal(paths_request(kind, {"../x"})), "a hunk operation is missing its generated patch");
  }
  // Relies on the order of the enum: the four path kinds and the three hunk kinds take the values
  // 0 to 6, and the rest start at 7. Running up to the count brings kinds added at the end under
  // this test by themselves.
  for (std::uint8_t value = 7; value < kMutationKindCount; ++value) {
    EXPECT_EQ(refusal(paths_request(static_cast<K>(value), {"../x"})),
              "this mutation kind requires a dedicated request builder")
        << int(value);
  }
  auto unsafe = paths_request(K::StagePaths, {"b", "../x", ""});
  ASSERT_FALSE(unsafe);
  EXPECT_EQ(unsafe.error().kind(), E::Path);
  // The empty path was given last and is reported first: paths are sorted before they are checked,
  // and the empty one sorts ahead of ../x.
  EXPECT_EQ(unsafe.error().display(), "mutation path is not a safe repository-relative path: ''");
}

TEST(PathMutationRequest, PathsComeBackSortedAndDistinct) {
  for (auto kind : {K::StagePaths, K::UnstagePaths, K::DiscardTrackedChanges, K::DeleteUntrackedPaths}) {
    auto built = paths_request(kind, {"b", "a-b", "a/b", "b", "a"});
    ASSERT_TRUE(built) << refusal(built);
    // Paths are ordered by component and not by byte. As plain text a-b would come before a/b,
    // since the hyphen is the smaller byte, but the component a is a prefix of a-b and sorts
    // first.
    EXPECT_EQ(built->paths, (std::vector<std::filesystem::path>{"a", "a/b", "a-b", "b"}));
    EXPECT_EQ(built->kind, kind);
    EXPECT_EQ(built->request_id, 7u);
    EXPECT_EQ(built->worktree_path, "/w");
    EXPECT_EQ(built->repository_path, "/r");
    EXPECT_EQ(built->expected_head, branch_head());
    EXPECT_TRUE(built->hunk_ids.empty() && built->labels.empty() && !built->hunk_plan);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(built->payload));
  }
}

// By default it passes the commit checks: one staged file, no conflicts and a head with a commit.
// Tests can therefore spoil one condition at a time.
CommitDraft draft(std::string message, bool amend = false) {
  status::StagedChange change;
  change.path = "f";
  return CommitDraft{"/w", "/r", "/r/.git", {change}, 0, std::move(message), branch_head(), 3, amend};
}

// A line counts as empty if it holds only white space, Unicode spaces included, or if its first
// other character is a number sign. One line that is neither is enough: \n\n followed by an
// indented subject is accepted, and a# is too, because its number sign does not come first.
TEST(CommitRequest, MessageMustKeepALineAfterCleanup) {
  struct Case {
    const char* message;
    bool empty;
  } cases[] = {
      {"", true},
      {"\n\n", true},
      {"  # note\n\n", true},  // the number sign counts after leading white space
      {"#a\r\n \t\r\n#b", true},
      {"\xc2\xa0\n\xe3\x80\x80", true},  // no-break space, ideographic space
      {"\r", true},
      {"x", false},
      {"\n\n  subject", false},
      {"# comment\r\nreal line\r\n", false},
      {"a#", false},
      {"\x0b.", false},
      {"\xff", false},  // not white space, whatever it decodes to
  };
  for (const auto& c : cases) {
    for (bool amend : {false, true}) {
      auto built = MutationRequest::commit(draft(c.message, amend));
      // Compares only whether this particular refusal occurs, and does so for commit and amend
      // alike, as both share the message rule.
      EXPECT_EQ(!built && built.error().kind() == E::EmptyCommitMessage, c.empty) << c.message << " amend=" << amend;
    }
  }
}

// A plain commit checks staged changes, then conflicts, and does not mind an unborn head. An amend
// skips the staged check, then looks at conflicts and last at whether a commit exists. The rows
// with two faults at once fix that order.
TEST(CommitRequest, CheckOrderOfCommitAndAmend) {
  struct Case {
    bool amend;
    bool staged;
    std::uint64_t conflicts;
    bool unborn;
    const char* refusal;
  } cases[] = {
      {false, false, 2, false, "there are no staged changes to commit"},
      {false, true, 1, false, "unresolved conflicts must be resolved and staged before committing"},
      {false, true, 0, true, "(built)"},  // a first commit
      {true, true, 1, true, "unresolved conflicts must be resolved and staged before committing"},
      {true, true, 0, true, "HEAD has no commit to amend"},
      {true, false, 0, false, "(built)"},  // rewrites the message alone
  };
  for (const auto& c : cases) {
    auto d = draft("msg", c.amend);
    if (!c.staged) d.staged.clear();
    d.conflict_count = c.conflicts;
    if (c.unborn) d.expected_head = unborn_head();
    EXPECT_EQ(refusal(MutationRequest::commit(d)), c.refusal) << c.amend << c.staged << c.conflicts << c.unborn;
  }
}

TEST(CommitRequest, CarriesTheSnapshotAndEveryTouchedPath) {
  auto d = draft("subject\n");
  status::StagedChange renamed;
  renamed.path = "z/new";
  renamed.original_path = git::RepoPath("a/old");
  status::StagedChange copied;
  copied.path = "b";
  copied.original_path = git::RepoPath("f");
  // f occurs twice, as a changed file and as the source of the copy, and the order is not sorted.
  // The request's paths must merge and sort them, while the payload keeps the staged list as
  // given.
  d.staged = {renamed, d.staged[0], copied};
  auto built = MutationRequest::commit(d);
  ASSERT_TRUE(built) << refusal(built);
  EXPECT_EQ(built->kind, K::Commit);
  // Old names are included beside new ones, so a rename contributes both a/old and z/new.
  EXPECT_EQ(built->paths, (std::vector<std::filesystem::path>{"a/old", "b", "f", "z/new"}));
  EXPECT_EQ(built->payload, MutationPayload(CommitPayload{"/r/.git", "subject\n", d.staged, 0}));
  EXPECT_EQ(built->request_id, 3u);
  EXPECT_EQ(MutationRequest::commit(draft("m", true))->kind, K::Amend);
}

TEST(OperationRequest, ActionMustBeAllowedAndSetsTheKind) {
  // The second member lists the actions allowed right now. Continue is not among them, and that
  // list alone causes the refusal below.
  const OperationState bisect{OperationKind::Bisect, {OperationAction::Abort, OperationAction::Skip}};
  auto refused =
      MutationRequest::repository_operation(1, "/w", "/r", "/g", branch_head(), bisect, OperationAction::Continue);
  EXPECT_EQ(refusal(refused), "Continue is not valid while Bisect is in progress");

  auto skip = MutationRequest::repository_operation(1, "/w", "/r", "/g", branch_head(), bisect, OperationAction::Skip);
  ASSERT_TRUE(skip);
  // The action sets the request's kind, while the operation in progress is carried along as
  // sub_kind.
  EXPECT_EQ(skip->kind, K::SkipOperation);
  EXPECT_EQ(skip->sub_kind, OperationKind::Bisect);
  EXPECT_EQ(skip->payload, MutationPayload(OperationPayload{"/g", bisect, OperationAction::Skip}));
  EXPECT_TRUE(skip->paths.empty() && skip->labels.empty());
}

TEST(BranchRequests, NameCheckedBeforeHeadAndKeptAsTyped) {
  struct Case {
    std::string name;
    HeadState head;
    const char* refusal;
  } cases[] = {
      {"   ", unborn_head(), "branch name is empty or contains a NUL byte"},
      {"", branch_head(), "branch name is empty or contains a NUL byte"},
      {"\xe3\x80\x80\t", branch_head(), "branch name is empty or contains a NUL byte"},
      {std::string("a\0b", 3), branch_head(), "branch name is empty or contains a NUL byte"},
      {"topic", unborn_head(), "a branch cannot be created before HEAD has a commit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(MutationRequest::create_branch(1, "/w", "/r", c.head, c.name)), c.refusal) << c.name;
  }

  // White space matters only for deciding whether the name is blank. It is not trimmed, so label
  // and payload both keep the outer spaces.
  auto spaced = MutationRequest::create_branch(1, "/w", "/r", branch_head(), " topic ");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->kind, K::CreateBranch);
  EXPECT_EQ(spaced->labels, std::vector<std::string>{" topic "});
  EXPECT_EQ(spaced->payload, MutationPayload(BranchPayload{BranchPayload::Create{" topic ", kId}}));

  const std::string detached(40, 'd');
  // A detached head is enough to create a branch: the new branch starts at the commit the head
  // names, here the id made of d.
  auto from_detached = MutationRequest::create_branch(1, "/w", "/r", HeadState{HeadState::Detached{detached}}, "t");
  ASSERT_TRUE(from_detached);
  EXPECT_EQ(from_detached->payload, MutationPayload(BranchPayload{BranchPayload::Create{"t", detached}}));

  BranchRef branch{"refs/heads/topic", "topic", kId, "origin/topic", 1, 2, false};
  auto to_switch = MutationRequest::switch_branch(4, "/w", "/r", branch_head(), branch);
  EXPECT_EQ(to_switch.kind, K::SwitchBranch);
  EXPECT_EQ(to_switch.labels, std::vector<std::string>{"topic"});
  EXPECT_EQ(to_switch.payload, MutationPayload(BranchPayload{BranchPayload::Switch{branch}}));
  auto to_delete = MutationRequest::delete_branch(4, "/w", "/r", branch_head(), branch);
  EXPECT_EQ(to_delete.kind, K::DeleteBranch);
  EXPECT_EQ(to_delete.payload, MutationPayload(BranchPayload{BranchPayload::Delete{branch}}));
}

TEST(StashRequests, LabelsAndPayloads) {
  // A blank message is replaced only in the label shown to the user; the payload keeps the
  // original characters.
  auto blank = MutationRequest::create_stash(1, "/w", "/r", branch_head(), " \t\xc2\xa0");
  EXPECT_EQ(blank.kind, K::CreateStash);
  EXPECT_EQ(blank.labels, std::vector<std::string>{"working tree and index"});
  EXPECT_EQ(blank.payload, MutationPayload(StashPayload{StashPayload::Create{" \t\xc2\xa0"}}));
  EXPECT_EQ(MutationRequest::create_stash(1, "/w", "/r", branch_head(), " wip ").labels,
            std::vector<std::string>{" wip "});

  stash::StashEntry entry;
  entry.selector = "stash@{0}";
  entry.key.id = "1a2b3c4d5e6f";
  auto apply = MutationRequest::apply_stash(1, "/w", "/r", branch_head(), K::ApplyStash, OperationKind::Merge, entry);
  ASSERT_TRUE(apply);
  // The label joins the selector with the first seven characters of the id, so 1a2b3c4d5e6f is
  // shown as 1a2b3c4.
  EXPECT_EQ(apply->labels, std::vector<std::string>{"stash@{0} 1a2b3c4"});
  EXPECT_EQ(apply->payload, MutationPayload(StashPayload{StashPayload::Apply{entry}}));
  auto retained =
      MutationRequest::apply_stash(1, "/w", "/r", branch_head(), K::ApplyStashRetained, OperationKind::Merge, entry);
  ASSERT_TRUE(retained);
  EXPECT_EQ(retained->kind, K::ApplyStashRetained);
  // The requested kind picks the payload type, so both calls with the same entry give payloads of
  // different types.
  EXPECT_EQ(retained->payload, MutationPayload(StashPayload{StashPayload::ApplyRetained{entry}}));

  entry.key.id = "abc";
  EXPECT_EQ(
      MutationRequest::apply_stash(1, "/w", "/r", branch_head(), K::ApplyStash, OperationKind::Merge, entry)->labels,
      std::vector<std::string>{"stash@{0} abc"});
  // Six letters take bytes 1 to 6 and the two-byte character takes 7 and 8, so a cut after 7 would
  // leave invalid UTF-8. The whole id is shown instead.
  entry.key.id = "abcdef\xc3\xa9x";  // the cut would split the last character
  EXPECT_EQ(
      MutationRequest::apply_stash(1, "/w", "/r", branch_head(), K::ApplyStash, OperationKind::Merge, entry)->labels,
      std::vector<std::string>{"stash@{0} abcdef\xc3\xa9x"});
  // The kind is a free parameter, so one that does not apply a stash has to be refused even though
  // the entry is fine.
  EXPECT_EQ(
      refusal(MutationRequest::apply_stash(1, "/w", "/r", branch_head(), K::CreateStash, OperationKind::Merge, entry)),
      "this mutation kind requires a dedicated request builder");
}

TEST(MutationSummary, CopiesWhatTheSlotKeeps) {
  auto request = *paths_request(K::UnstagePaths, {"b", "a"});
  // The fields set here are ones the path builder leaves empty or fills differently, so a value
  // missing from the summary cannot pass as a default.
  request.labels = {"l"};
  request.hunk_ids = {4, 9};
  request.sub_kind = OperationKind::Revert;
  EXPECT_EQ(mutation_request_summary(request),
            (MutationSummary{"/w", {"a", "b"}, {4, 9}, {"l"}, 7, K::UnstagePaths, OperationKind::Revert}));
}

}  // namespace
}  // namespace ovix::git::mutation
