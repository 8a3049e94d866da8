#include "app/mutation_selection.hpp"

#include <algorithm>

#include "git/path_order.hpp"

namespace ovix::app {

namespace {

// A file row covers the entry of its own path, a folder row every entry below it; paths are
// compared component by component, so "src" never covers "src2/a".
bool row_covers(const model::path_tree::TreeRow& row, const git::RepoPath& path);

using git::mutation::MutationKind;
using git::status::ChangeCode;
using git::status::StatusEntry;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;

bool covered(std::span<const TreeRow> targets, const git::RepoPath& path) {
  return std::ranges::any_of(targets, [&](const TreeRow& row) { return row_covers(row, path); });
}

bool index_renamed_or_copied(const StatusEntry& entry) {
  return entry.index_code == ChangeCode::Renamed || entry.index_code == ChangeCode::Copied;
}

// The entry's path, and its source when it is a rename or copy whose source belongs in the plan.
void add_paths(git::PathSet& into, const git::RepoPath& path, const StatusEntry& entry, bool with_index_source) {
  into.insert(path);
  if (entry.original_path && (with_index_source || !index_renamed_or_copied(entry))) into.insert(*entry.original_path);
}

std::vector<std::filesystem::path> path_list(const git::PathSet& set) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(set.size());
  for (const auto& path : set) paths.push_back(path.path());
  return paths;
}

// The form the status reader stores an untracked path in: no index change, not conflicted, no
// file mode, and the working tree side Added.
bool is_untracked(const StatusEntry& entry) {
  return !entry.index_code && !entry.is_conflicted() && !entry.index_mode && !entry.worktree_mode &&
         entry.worktree_code == ChangeCode::Added;
}

bool row_covers(const TreeRow& row, const git::RepoPath& path) {
  if (row.kind == RowKind::File) return git::paths_equal(row.path.native(), path.native());
  return git::is_below(row.path.native(), path.native());
}

}  // namespace

PathPlan stage_plan(const git::status::StatusMap& status, std::span<const TreeRow> targets) {
  bool stage = false;
  for (const auto& [path, entry] : status) {
    if ((entry.worktree_code || entry.is_conflicted()) && covered(targets, path)) {
      stage = true;
      break;
    }
  }
  git::PathSet paths;
  for (const auto& [path, entry] : status) {
    const bool takes = stage ? (entry.index_code || entry.worktree_code || entry.is_conflicted())
                             : entry.index_code.has_value();
    if (takes && covered(targets, path)) add_paths(paths, path, entry, !stage);
  }
  return PathPlan{stage ? MutationKind::StagePaths : MutationKind::UnstagePaths, path_list(paths)};
}

std::variant<std::string_view, PathPlan> discard_plan(const git::status::StatusMap& status,
                                                      std::span<const TreeRow> targets) {
  bool tracked = false;
  bool untracked = false;
  for (const auto& [path, entry] : status) {
    if (!covered(targets, path)) continue;
    if (entry.is_conflicted()) return kDiscardConflicted;
    (is_untracked(entry) ? untracked : tracked) = true;
  }
  if (tracked && untracked) return kDiscardMixed;
  git::PathSet paths;
  for (const auto& [path, entry] : status) {
    if (!covered(targets, path)) continue;
    if (untracked) {
      paths.insert(path);
    } else if (entry.worktree_code) {
      add_paths(paths, path, entry, false);
    }
  }
  return PathPlan{untracked ? MutationKind::DeleteUntrackedPaths : MutationKind::DiscardTrackedChanges,
                  path_list(paths)};
}

std::vector<std::filesystem::path> discard_eligible_paths(const git::status::StatusMap& status,
                                                          std::span<const std::filesystem::path> paths) {
  std::vector<std::filesystem::path> eligible;
  for (const auto& path : paths) {
    const auto found = status.find(path.native());
    if (found == status.end()) continue;
    const auto& entry = found->second;
    if (!is_untracked(entry) && !entry.is_conflicted() && entry.worktree_code) eligible.push_back(path);
  }
  return eligible;
}

}  // namespace ovix::app
