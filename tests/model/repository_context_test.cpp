/*
 * Builds repository contexts from hand-made status maps and checks what is derived from them:
 * folder summaries, the state of single rows, visible tree rows, staged changes and commit
 * readiness. Three helpers make the status entries, each filling in only the side it is about.
 * context_of puts a map, a head and an optional operation into a discovery result and passes it to
 * build_context. The context it returns is const, so the tests only query it, and each builds its
 * own.
 */
#include "model/repository_context.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovix::model {
namespace {

using git::repository::HeadState;
using git::repository::OperationKind;
using git::repository::OperationState;
using git::status::ChangeCode;
using git::status::ConflictKind;
using git::status::StatusEntry;
using git::status::StatusMap;
using git::status::WorktreePresence;
using path_tree::RowKind;
using path_tree::TreeRow;

// Sets the index side only; the worktree side keeps its defaults, so the entry counts as staged
// and nothing else.
StatusEntry staged(ChangeCode code) {
  StatusEntry entry;
  entry.index_code = code;
  entry.index_id = std::string(40, '1');
  // The leading 0 makes this an octal literal: the Git mode of an ordinary, non-executable file.
  entry.index_mode = 0100644;
  return entry;
}

// The code and the presence are separate inputs. A deletion does not make the file missing by
// itself, so tests about missing files pass both.
StatusEntry unstaged(ChangeCode code, WorktreePresence presence = WorktreePresence::Present) {
  StatusEntry entry;
  entry.worktree_code = code;
  entry.presence = presence;
  return entry;
}

// A conflict fills both sides and the conflict kind, so code that looks at the index side alone
// would take this entry for a staged change.
StatusEntry conflicted() {
  StatusEntry entry;
  entry.index_code = ChangeCode::Unmerged;
  entry.worktree_code = ChangeCode::Unmerged;
  entry.conflict = ConflictKind::BothModified;
  return entry;
}

HeadState branch_head() { return HeadState{HeadState::Branch{"main", std::string(40, 'a')}}; }

std::shared_ptr<const RepositoryContext> context_of(StatusMap map, HeadState head = branch_head(),
                                                    std::optional<OperationState> operation = std::nullopt) {
  git::repository::RepositoryDiscovery discovery{"/repo", "/repo/.git", std::move(head), std::nullopt,
                                                 std::move(operation)};
  // The path asked for differs from the worktree root /repo, so a test can tell which of the two
  // the context kept.
  return build_context("asked/path", std::move(discovery), DiscoveryGeneration{7}, std::move(map));
}

// Puts the kind in front of the path, because a folder and a file may have the same path and would
// otherwise look alike in a failure message.
std::vector<std::string> row_texts(const std::vector<TreeRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back((row.kind == RowKind::Folder ? "D " : "F ") + row.path.native());
  return out;
}

TEST(FolderMap, SidesFoldEqualCodesAndMarkDifferentOnesMixed) {
  auto mixed = context_of({{"a/x", staged(ChangeCode::Modified)}, {"a/y", staged(ChangeCode::Added)}});
  // Two different staged codes in one folder give the mixed value, while the worktree side, which
  // neither file touches, stays unchanged.
  EXPECT_EQ(mixed->folder_map.at("a"), (FolderSummary{false, kSideMixed, kSideUnchanged, false}));

  auto single = context_of({{"a/x", staged(ChangeCode::Modified)}});
  EXPECT_EQ(single->folder_map.at("a"), (FolderSummary{false, 1, kSideUnchanged, false}));

  // An untracked file and a modified file in one folder: the worktree side is mixed; a file
  // without an index change leaves the index side alone.
  auto worktree = context_of({{"d/new", unstaged(ChangeCode::Added)},
                              {"d/old", unstaged(ChangeCode::Modified)},
                              {"d/staged", staged(ChangeCode::Deleted)}});
  // The index side comes from d/staged alone and is 2 although only one file is staged: the value
  // reflects the kind of change, not a number of files. A single Modified file gave 1 above.
  EXPECT_EQ(worktree->folder_map.at("d"), (FolderSummary{false, 2, kSideMixed, false}));
}

// A folder is missing only if everything below it is. In the second context a/b stays missing
// because its one file is, while the present file a/two clears the flag for a.
TEST(FolderMap, MissingPropagatesOnlyWhileEveryFileBelowIsMissing) {
  auto all_missing = context_of({{"a/b/one", unstaged(ChangeCode::Deleted, WorktreePresence::Missing)},
                                 {"a/two", unstaged(ChangeCode::Deleted, WorktreePresence::Missing)}});
  EXPECT_TRUE(all_missing->folder_map.at("a/b").missing);
  EXPECT_TRUE(all_missing->folder_map.at("a").missing);

  auto partly = context_of({{"a/b/one", unstaged(ChangeCode::Deleted, WorktreePresence::Missing)},
                            {"a/two", unstaged(ChangeCode::Modified, WorktreePresence::Present)}});
  EXPECT_TRUE(partly->folder_map.at("a/b").missing);
  EXPECT_FALSE(partly->folder_map.at("a").missing);

  // Unknown presence is not missing.
  auto unknown = context_of({{"u/f", unstaged(ChangeCode::Modified, WorktreePresence::Unknown)}});
  EXPECT_FALSE(unknown->folder_map.at("u").missing);
  EXPECT_FALSE(unknown->path_state(TreeRow{RowKind::File, "u/f"}).missing);
}

TEST(FolderMap, ConflictsMarkEveryAncestorAndTopLevelFilesAddNoFolder) {
  auto context = context_of({{"a/b/c/deep", conflicted()}, {"top", staged(ChangeCode::Added)}});
  // a/b/c/deep contributes its three ancestors a, a/b and a/b/c; the top-level file contributes
  // none.
  EXPECT_EQ(context->folder_map.size(), 3u);
  for (const char* folder : {"a", "a/b", "a/b/c"}) EXPECT_TRUE(context->folder_map.at(folder).conflicted) << folder;
}

TEST(PathState, FilesFromTheirEntryFoldersFromTheirSummary) {
  auto context = context_of({{"a/gone", unstaged(ChangeCode::Deleted, WorktreePresence::Missing)}});
  EXPECT_EQ(context->path_state(TreeRow{RowKind::File, "a/gone"}), (PathState{false, kSideUnchanged, 2, true}));
  EXPECT_EQ(context->path_state(TreeRow{RowKind::Folder, "a"}), (PathState{false, kSideUnchanged, 2, true}));
  // Lookup goes by kind and path together. There is a folder a but no file a, so the file row gets
  // the default state and not the folder's, and nothing fails.
  EXPECT_EQ(context->path_state(TreeRow{RowKind::File, "a"}), PathState{});
  EXPECT_TRUE(context->contains(TreeRow{RowKind::Folder, "a"}));
  EXPECT_FALSE(context->contains(TreeRow{RowKind::File, "a"}));
  EXPECT_TRUE(context->contains(TreeRow{RowKind::File, "a/gone"}));
  EXPECT_FALSE(context->contains(TreeRow{RowKind::Folder, "a/gone"}));
}

TEST(TreeRows, CollapsedFoldersHideExactlyTheirDescendants) {
  auto context = context_of({{"a/b/c", staged(ChangeCode::Added)},
                             {"a/d", staged(ChangeCode::Added)},
                             {"ab/x", staged(ChangeCode::Added)},
                             {"e", staged(ChangeCode::Added)}});
  struct Case {
    git::PathSet collapsed;
    std::vector<std::string> rows;
  };
  // A collapsed folder keeps its own row and loses everything below it: collapsing a removes a/b,
  // a/b/c and a/d. ab/x stays, because ab is a different component and not a descendant of a.
  const Case cases[] = {
      {{}, {"D a", "D a/b", "F a/b/c", "F a/d", "D ab", "F ab/x", "F e"}},
      {{"a"}, {"D a", "D ab", "F ab/x", "F e"}},
      {{"a/b"}, {"D a", "D a/b", "F a/d", "D ab", "F ab/x", "F e"}},
      // Nested collapsed folders inside a collapsed one stay hidden; a path that is no folder of
      // this context hides nothing.
      {{"a", "a/b", "e", "zzz"}, {"D a", "D ab", "F ab/x", "F e"}},
      {{"ab"}, {"D a", "D a/b", "F a/b/c", "F a/d", "D ab", "F e"}},
  };
  for (const auto& c : cases) EXPECT_EQ(row_texts(context->tree_rows(c.collapsed)), c.rows);
}

TEST(TreeRows, AFileNamedLikeAFolderSortsAfterTheFolderRow) {
  // A deleted file a next to a new file a/b.
  auto context = context_of({{"a", staged(ChangeCode::Deleted)}, {"a/b", staged(ChangeCode::Added)},
                             {"a-b", staged(ChangeCode::Added)}});
  EXPECT_EQ(row_texts(context->tree_rows({})), (std::vector<std::string>{"D a", "F a", "F a/b", "F a-b"}));
  // Collapsing folder a hides a/b but not the file a, which has the folder's path and is not below
  // it.
  EXPECT_EQ(row_texts(context->tree_rows({"a"})), (std::vector<std::string>{"D a", "F a", "F a-b"}));
  EXPECT_TRUE(context_of({})->tree_rows({}).empty());
}

// Of the four entries only b and a-b are listed: c has no index change, and a/x is in conflict and
// is only counted.
TEST(StagedChanges, SkipConflictsAndUnstagedEntriesButCountConflicts) {
  StatusMap map{{"b", staged(ChangeCode::Modified)},
                {"a/x", conflicted()},
                {"c", unstaged(ChangeCode::Modified)},
                {"a-b", staged(ChangeCode::Renamed)}};
  map.at("a-b").original_path = "old";
  // The context is a temporary that ends with this statement, so the returned list must not refer
  // to anything inside it.
  auto staged_list = context_of(map)->staged_changes();
  ASSERT_EQ(staged_list.changes.size(), 2u);
  // Changes come in path order, not in the order the map was written. A rename carries its old
  // path along.
  EXPECT_EQ(staged_list.changes[0],
            (StagedChange{"a-b", std::string(40, '1'), std::filesystem::path("old"), 0100644u, ChangeCode::Renamed}));
  EXPECT_EQ(staged_list.changes[1].path, "b");
  EXPECT_EQ(staged_list.conflicted, 1u);
}

TEST(CommitReadiness, ConflictsThenOperationThenStagedAndHead) {
  using enum CommitBlocker;
  OperationState rebase{OperationKind::Rebase, git::repository::default_actions(OperationKind::Rebase)};
  HeadState unborn{HeadState::Unborn{"main"}};
  struct Case {
    StatusMap map;
    HeadState head;
    std::optional<OperationState> operation;
    CommitReadiness expected;
  };
  // The first expected value is the blocker for a new commit, the second the one for an amend.
  // With nothing staged on a branch only the new commit is blocked, since an amend can still
  // change the last commit. An unborn head has no commit to amend, even with a staged file. A
  // running operation blocks both, and a conflict replaces it as the reported reason when both
  // apply.
  const Case cases[] = {
      {{}, branch_head(), std::nullopt, {NoStagedChanges, std::nullopt}},
      {{}, unborn, std::nullopt, {NoStagedChanges, NoCommitToAmend}},
      {{{"f", staged(ChangeCode::Added)}}, unborn, std::nullopt, {std::nullopt, NoCommitToAmend}},
      {{{"f", staged(ChangeCode::Added)}}, branch_head(), std::nullopt, {std::nullopt, std::nullopt}},
      {{{"f", staged(ChangeCode::Added)}}, branch_head(), rebase, {OperationInProgress, OperationInProgress}},
      {{{"f", staged(ChangeCode::Added)}, {"a/b/c", conflicted()}}, branch_head(), rebase,
       {UnresolvedConflicts, UnresolvedConflicts}},
  };
  for (const auto& c : cases) EXPECT_EQ(context_of(c.map, c.head, c.operation)->commit_readiness(), c.expected);
  EXPECT_EQ(commit_blocker_label(OperationInProgress), "repository operation in progress");
  EXPECT_EQ(commit_blocker_label(NoCommitToAmend), "HEAD has no commit to amend");
}

TEST(BuildContext, KeepsThePathAsAskedAndTheGeneration) {
  auto context = context_of({});
  EXPECT_EQ(context->repository_path, "asked/path");
  EXPECT_EQ(context->generation, DiscoveryGeneration{7});
  EXPECT_EQ(context->worktree_root(), std::filesystem::path("/repo"));
}

}  // namespace
}  // namespace ovix::model
