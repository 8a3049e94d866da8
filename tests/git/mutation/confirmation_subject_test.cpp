/*
 * Compares the texts of describe_mutation with literal strings, first for each kind during a
 * merge, then for the other operations, then through confirmation subjects. The kind alone picks
 * the text except for continue, abort and skip, which also depend on the operation. A subject that
 * wraps a mutation gives the same text as the direct call, while a forced push has its own.
 */
#include "git/mutation/confirmation_subject.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

namespace ovix::git::mutation {
namespace {

using repository::OperationKind;
using K = MutationKind;

TEST(DescribeMutation, EveryKind) {
  // Indexed by the numeric value of the kind, so the order here must follow the enumerators.
  const char* texts[] = {
      "stage paths",
      "unstage paths",
      "stage exact hunks",
      "unstage exact hunks",
      "discard exact worktree hunks",
      "discard tracked worktree changes",
      "delete untracked paths",
      "commit staged changes",
      "amend HEAD",
      "continue merge",
      "abort merge",
      "skip merge",
      "create branch",
      "switch branch exactly",
      "delete branch with compare-and-swap",
      "create stash",
      "apply stash by object ID",
      "apply stash by object ID (retain stash)",
  };
  // A kind added without a text stops the build here, which also keeps the loop below inside the
  // table.
  static_assert(std::size(texts) == kMutationKindCount);
  for (std::uint8_t value = 0; value < kMutationKindCount; ++value) {
    // The cast prints the index as a number, since a std::uint8_t would be streamed as a
    // character.
    EXPECT_EQ(describe_mutation(static_cast<K>(value), OperationKind::Merge), texts[value]) << int(value);
  }
}

// Skip follows no single pattern: a rebase skips a "step" and a bisect marks a commit untestable,
// so these texts cannot be joined from an action and an operation name.
TEST(DescribeMutation, OperationKindsByOperation) {
  struct Case {
    K kind;
    OperationKind operation;
    const char* text;
  } cases[] = {
      {K::ContinueOperation, OperationKind::Rebase, "continue rebase"},
      {K::ContinueOperation, OperationKind::CherryPick, "continue cherry-pick"},
      {K::ContinueOperation, OperationKind::Revert, "continue revert"},
      {K::ContinueOperation, OperationKind::Bisect, "continue bisect"},
      {K::AbortOperation, OperationKind::Rebase, "abort rebase"},
      {K::AbortOperation, OperationKind::CherryPick, "abort cherry-pick"},
      {K::AbortOperation, OperationKind::Revert, "abort revert"},
      {K::AbortOperation, OperationKind::Bisect, "abort bisect"},
      {K::SkipOperation, OperationKind::Rebase, "skip rebase step"},
      {K::SkipOperation, OperationKind::CherryPick, "skip cherry-pick"},
      {K::SkipOperation, OperationKind::Revert, "skip revert"},
      {K::SkipOperation, OperationKind::Bisect, "mark bisect commit untestable"},
      // The operation means nothing to other kinds.
      {K::Amend, OperationKind::Bisect, "amend HEAD"},
      {K::DeleteBranch, OperationKind::Rebase, "delete branch with compare-and-swap"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_mutation(c.kind, c.operation), c.text) << c.text;
}

TEST(DescribeMutation, Subjects) {
  using S = ConfirmationSubject;
  EXPECT_EQ(describe_mutation(S{S::Mutation{K::SkipOperation, OperationKind::Rebase}}), "skip rebase step");
  EXPECT_EQ(describe_mutation(S{S::Mutation{K::DiscardHunks, OperationKind::Merge}}), "discard exact worktree hunks");
  // The remote, refs and object ID do not show up in the text.
  EXPECT_EQ(describe_mutation(S{S::ForceWithLease{"origin", "refs/heads/main", "refs/heads/main", std::string(40, 'a')}}),
            "force push with explicit lease");
}

}  // namespace
}  // namespace ovix::git::mutation
