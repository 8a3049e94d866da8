/*
 * Turns a refused request into its message. Path and ActionUnavailable are worded from the data
 * they carry; the other alternatives take a fixed text from a table looked up by variant index.
 * The order of that table and of the variant's alternatives must therefore change together.
 */
#include "git/mutation/mutation_request_error.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace ovix::git::mutation {

namespace {

using repository::OperationAction;
using repository::OperationKind;

// Texts by variant index; Path and ActionUnavailable are formatted from their payloads.
constexpr std::array<std::string_view, std::variant_size_v<MutationRequestError::Value>> kTexts = {
    "",
    "whitespace-filtered hunks are review-only; select an exact hunk",
    "the diff has no freshness identity and must be refreshed",
    "the selected diff target cannot be mutated",
    "the selected hunk is not actionable",
    "discard requires an exact tracked, non-conflicted worktree hunk",
    "no hunk was selected",
    "a hunk operation is missing its generated patch",
    "this mutation kind requires a dedicated request builder",
    "commit message is empty after Git cleanup",
    "there are no staged changes to commit",
    "unresolved conflicts must be resolved and staged before committing",
    "HEAD has no commit to amend",
    "",
    "branch name is empty or contains a NUL byte",
    "a branch cannot be created before HEAD has a commit",
};

// The refusal names the enumerators as written in code, not the lower-case words of the status
// line ("continue", "cherry-pick").
std::string_view action_variant_name(OperationAction action) {
  // Listed by enumerator value, so value 1 reads "Abort". A value past the end gives an empty name
  // instead of reading outside the array.
  constexpr std::array<std::string_view, 3> names = {"Continue", "Abort", "Skip"};
  const auto index = static_cast<std::size_t>(action);
  return index < names.size() ? names[index] : std::string_view();
}

std::string_view operation_variant_name(OperationKind kind) {
  // Same lookup by value: 2 reads "CherryPick", and 5 or more gives an empty name.
  constexpr std::array<std::string_view, 5> names = {"Merge", "Rebase", "CherryPick", "Revert", "Bisect"};
  const auto index = static_cast<std::size_t>(kind);
  return index < names.size() ? names[index] : std::string_view();
}

}  // namespace

std::string MutationRequestError::display() const {
  if (const auto* path = std::get_if<Path>(&value)) return path->error.display();
  // Skip during a merge reads "Skip is not valid while Merge is in progress".
  if (const auto* unavailable = std::get_if<ActionUnavailable>(&value)) {
    return fmt::format("{} is not valid while {} is in progress", action_variant_name(unavailable->action),
                       operation_variant_name(unavailable->operation));
  }
  // Index 10, for example, is the text about no staged changes. A text left out at the end of the
  // table would still compile and show as an empty message.
  return std::string(kTexts[value.index()]);
}

}  // namespace ovix::git::mutation
