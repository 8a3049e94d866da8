/*
 * Turns a mutation kind, or the subject of a confirmation dialog, into a fixed line of text by
 * table lookup. The subject overload unpacks the variant and passes a mutation on to the kind
 * overload, which looks up the three operation kinds in a grid and the others in a flat list. The
 * returned views point at string literals, so they never dangle.
 */
#include "git/mutation/confirmation_subject.hpp"

#include <array>
#include <cstddef>

namespace ovix::git::mutation {

namespace {

using repository::OperationKind;

// Indexed by the numeric value of MutationKind, so the entries must stay in the enumerators'
// order. A kind added to the count without a text here would get an empty one.
constexpr std::array<std::string_view, kMutationKindCount> kKindTexts = {
    "stage paths",
    "unstage paths",
    "stage exact hunks",
    "unstage exact hunks",
    "discard exact worktree hunks",
    "discard tracked worktree changes",
    "delete untracked paths",
    "commit staged changes",
    "amend HEAD",
    "",  // the three operation kinds are named by their operation
    "",
    "",
    "create branch",
    "switch branch exactly",
    "delete branch with compare-and-swap",
    "create stash",
    "apply stash by object ID",
    "apply stash by object ID (retain stash)",
};

// Rows: continue, abort, skip; columns: merge, rebase, cherry-pick, revert, bisect.
constexpr std::array<std::array<std::string_view, 5>, 3> kOperationTexts = {{
    {"continue merge", "continue rebase", "continue cherry-pick", "continue revert", "continue bisect"},
    {"abort merge", "abort rebase", "abort cherry-pick", "abort revert", "abort bisect"},
    {"skip merge", "skip rebase step", "skip cherry-pick", "skip revert", "mark bisect commit untestable"},
}};

}  // namespace

std::string_view describe_mutation(MutationKind kind, OperationKind sub_kind) {
  const auto value = static_cast<std::size_t>(kind);
  const auto first_operation = static_cast<std::size_t>(MutationKind::ContinueOperation);
  if (value >= first_operation && value < first_operation + kOperationTexts.size()) {
    // The row is the distance from ContinueOperation, so the three operation kinds must be
    // consecutive and in row order: distance 1 with sub-kind value 1 gives "abort rebase".
    const auto& row = kOperationTexts[value - first_operation];
    const auto column = static_cast<std::size_t>(sub_kind);
    // Only a value cast from outside the enumerations lands past the tables; it has no name.
    return column < row.size() ? row[column] : std::string_view();
  }
  return value < kKindTexts.size() ? kKindTexts[value] : std::string_view();
}

std::string_view describe_mutation(const ConfirmationSubject& subject) {
  if (const auto* mutation = std::get_if<ConfirmationSubject::Mutation>(&subject.value)) {
    return describe_mutation(mutation->kind, mutation->sub_kind);
  }
  return "force push with explicit lease";
}

}  // namespace ovix::git::mutation
