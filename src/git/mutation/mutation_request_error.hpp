/*
 * Carries one reason for a refused plan as a variant of small structs. Fourteen of the sixteen are
 * empty, since the type alone is the reason; only the path refusal and the unavailable action
 * carry data. Code that needs to branch asks kind(), which turns the variant's index into an
 * enumerator, and code that shows the refusal asks display(). Equality is defaulted at every
 * level, so two refusals match when they hold the same alternative with equal fields.
 */
#pragma once

// Why a mutation request builder refused to plan a change. The display texts are short phrases
// without a final period: callers put them into a status sentence or the commit composer.

#include <cstdint>
#include <string>
#include <variant>

#include "git/identity/worktree_path_error.hpp"
#include "git/repository/discovery.hpp"

namespace ovix::git::mutation {

struct MutationRequestError {
  // Path normalisation or the identity limit refused a path: the path error's own text.
  struct Path {
    // The whole error is kept, not only its text, so its own structure survives the wrapping.
    identity::WorktreePathError error;
    // std::variant can only be compared when each alternative can, so dropping one of these
    // operators would delete the comparison of the enclosing struct.
    friend bool operator==(const Path&, const Path&) = default;
  };
  struct ReviewOnlyHunks {
    friend bool operator==(const ReviewOnlyHunks&, const ReviewOnlyHunks&) = default;
  };
  struct MissingDiffIdentity {
    friend bool operator==(const MissingDiffIdentity&, const MissingDiffIdentity&) = default;
  };
  struct UnsupportedDiffTarget {
    friend bool operator==(const UnsupportedDiffTarget&, const UnsupportedDiffTarget&) = default;
  };
  struct HunkNotActionable {
    friend bool operator==(const HunkNotActionable&, const HunkNotActionable&) = default;
  };
  struct DiscardNeedsExactHunk {
    friend bool operator==(const DiscardNeedsExactHunk&, const DiscardNeedsExactHunk&) = default;
  };
  struct NoHunkSelected {
    friend bool operator==(const NoHunkSelected&, const NoHunkSelected&) = default;
  };
  struct MissingHunkPatch {
    friend bool operator==(const MissingHunkPatch&, const MissingHunkPatch&) = default;
  };
  struct DedicatedBuilderRequired {
    friend bool operator==(const DedicatedBuilderRequired&, const DedicatedBuilderRequired&) = default;
  };
  struct EmptyCommitMessage {
    friend bool operator==(const EmptyCommitMessage&, const EmptyCommitMessage&) = default;
  };
  struct NothingStaged {
    friend bool operator==(const NothingStaged&, const NothingStaged&) = default;
  };
  struct UnresolvedConflicts {
    friend bool operator==(const UnresolvedConflicts&, const UnresolvedConflicts&) = default;
  };
  struct NothingToAmend {
    friend bool operator==(const NothingToAmend&, const NothingToAmend&) = default;
  };
  // "{} is not valid while {} is in progress" with the variant names (Continue, Merge, ...).
  struct ActionUnavailable {
    // Both fields take part in equality: Skip during Merge and Skip during Bisect are different
    // errors.
    repository::OperationAction action = repository::OperationAction::Continue;
    repository::OperationKind operation = repository::OperationKind::Merge;
    friend bool operator==(const ActionUnavailable&, const ActionUnavailable&) = default;
  };
  struct InvalidBranchName {
    friend bool operator==(const InvalidBranchName&, const InvalidBranchName&) = default;
  };
  struct UnbornHead {
    friend bool operator==(const UnbornHead&, const UnbornHead&) = default;
  };

  using Value = std::variant<Path, ReviewOnlyHunks, MissingDiffIdentity, UnsupportedDiffTarget, HunkNotActionable,
                             DiscardNeedsExactHunk, NoHunkSelected, MissingHunkPatch, DedicatedBuilderRequired,
                             EmptyCommitMessage, NothingStaged, UnresolvedConflicts, NothingToAmend,
                             ActionUnavailable, InvalidBranchName, UnbornHead>;
  Value value;

  // The enumerators must stand in the same order as the alternatives of Value, because kind()
  // casts the index without a lookup. NothingStaged is the eleventh in both lists, so index 10
  // maps to it; inserting a reason in only one list would shift all later ones without a compile
  // error.
  enum class Kind : std::uint8_t {
    Path,
    ReviewOnlyHunks,
    MissingDiffIdentity,
    UnsupportedDiffTarget,
    HunkNotActionable,
    DiscardNeedsExactHunk,
    NoHunkSelected,
    MissingHunkPatch,
    DedicatedBuilderRequired,
    EmptyCommitMessage,
    NothingStaged,
    UnresolvedConflicts,
    NothingToAmend,
    ActionUnavailable,
    InvalidBranchName,
    UnbornHead,
  };
  // Constant time and free of allocation. The cast has no range check, so it relies on the two
  // lists having equal length.
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The exact text users read.
  std::string display() const;

  friend bool operator==(const MutationRequestError&, const MutationRequestError&) = default;
};

}  // namespace ovix::git::mutation
