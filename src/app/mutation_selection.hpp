#pragma once

// Which paths the stage and discard commands of the Changes pane act on: the status entries the
// selected rows cover, and how they decide between staging and unstaging, and between discarding
// tracked changes and deleting untracked paths. Pure: they read the status map and the rows.

#include <filesystem>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "git/mutation/mutation_kind.hpp"
#include "git/status/status_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

inline constexpr std::string_view kDiscardConflicted =
    "Discard is disabled for unresolved conflicts; resolve or stage explicitly.";
inline constexpr std::string_view kDiscardMixed = "Discard/clean requires a homogeneous tracked or untracked selection.";

// A kind and the paths it acts on, in path order without repeats.
struct PathPlan {
  git::mutation::MutationKind kind = git::mutation::MutationKind::StagePaths;
  std::vector<std::filesystem::path> paths;

  friend bool operator==(const PathPlan&, const PathPlan&) = default;
};

// Stage when a covered entry changed in the working tree or is conflicted, else unstage. Staging
// takes every covered entry; unstaging those with an index change. An index-side rename or copy
// adds its source only when unstaging: Git refuses to add or restore the working tree of a path
// that no longer exists there, while the index of both sides must be restored together.
PathPlan stage_plan(const git::status::StatusMap& status, std::span<const model::path_tree::TreeRow> targets);

// The discard of the covered entries: a refusal text (conflicts first, then a mix of tracked and
// untracked entries), or DeleteUntrackedPaths of untracked entries, or DiscardTrackedChanges of the
// tracked, non-conflicted entries changed in the working tree (the source of a rename or copy
// that is not an index-side one added).
std::variant<std::string_view, PathPlan> discard_plan(const git::status::StatusMap& status,
                                                      std::span<const model::path_tree::TreeRow> targets);

// Of the diff request's paths, in their order, those whose own status entry is tracked, not
// conflicted and changed in the working tree: a folder or an unchanged file never is.
std::vector<std::filesystem::path> discard_eligible_paths(const git::status::StatusMap& status,
                                                          std::span<const std::filesystem::path> paths);

}  // namespace ovix::app
