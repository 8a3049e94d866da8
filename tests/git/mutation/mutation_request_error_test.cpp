/*
 * Fixes the text of the request errors and the link between an error's variant alternative and its
 * kind. Callers compare and show these strings, so the table spells them out in full instead of
 * building them from the same parts as the code under test.
 */
#include "git/mutation/mutation_request_error.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ovix::git::mutation {
namespace {

using repository::OperationAction;
using repository::OperationKind;
using E = MutationRequestError;

TEST(MutationRequestErrorText, EveryVariant) {
  struct Case {
    // Path wraps an error from the identity code, and its text reaches the user unchanged,
    // offending path included.
    MutationRequestError error;
    std::string text;
  } cases[] = {
      {{E::Path{{identity::WorktreePathError::UnsafePath{"../x"}}}},
       "mutation path is not a safe repository-relative path: '../x'"},
      {{E::ReviewOnlyHunks{}}, "whitespace-filtered hunks are review-only; select an exact hunk"},
      {{E::MissingDiffIdentity{}}, "the diff has no freshness identity and must be refreshed"},
      {{E::UnsupportedDiffTarget{}}, "the selected diff target cannot be mutated"},
      {{E::HunkNotActionable{}}, "the selected hunk is not actionable"},
      {{E::DiscardNeedsExactHunk{}}, "discard requires an exact tracked, non-conflicted worktree hunk"},
      {{E::NoHunkSelected{}}, "no hunk was selected"},
      {{E::MissingHunkPatch{}}, "a hunk operation is missing its generated patch"},
      {{E::DedicatedBuilderRequired{}}, "this mutation kind requires a dedicated request builder"},
      {{E::EmptyCommitMessage{}}, "commit message is empty after Git cleanup"},
      {{E::NothingStaged{}}, "there are no staged changes to commit"},
      {{E::UnresolvedConflicts{}}, "unresolved conflicts must be resolved and staged before committing"},
      {{E::NothingToAmend{}}, "HEAD has no commit to amend"},
      {{E::ActionUnavailable{OperationAction::Continue, OperationKind::Bisect}},
       "Continue is not valid while Bisect is in progress"},
      // Variant names, not the status line's lower-case words.
      {{E::ActionUnavailable{OperationAction::Skip, OperationKind::CherryPick}},
       "Skip is not valid while CherryPick is in progress"},
      {{E::ActionUnavailable{OperationAction::Abort, OperationKind::Revert}},
       "Abort is not valid while Revert is in progress"},
      {{E::InvalidBranchName{}}, "branch name is empty or contains a NUL byte"},
      {{E::UnbornHead{}}, "a branch cannot be created before HEAD has a commit"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text) << c.text;
}

TEST(MutationRequestErrorText, KindFollowsVariantOrder) {
  // The first alternative, one in the middle and one that carries fields are probed;
  // default-constructed values suffice because kind depends on the alternative and not on its
  // content.
  EXPECT_EQ(E{E::Path{}}.kind(), E::Kind::Path);
  EXPECT_EQ(E{E::NothingToAmend{}}.kind(), E::Kind::NothingToAmend);
  EXPECT_EQ(E{E::ActionUnavailable{}}.kind(), E::Kind::ActionUnavailable);
  // The size equals the last enumerator plus one only while both lists have the same length.
  // Adding an alternative without a kind, or the reverse, stops compilation, but two swapped
  // entries in the middle would pass this line, so keep both lists in the same order.
  static_assert(std::variant_size_v<E::Value> == static_cast<std::size_t>(E::Kind::UnbornHead) + 1);
}

}  // namespace
}  // namespace ovix::git::mutation
