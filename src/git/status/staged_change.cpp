/*
 * Turns a status map into staged changes and a conflict count in a single pass over the entries.
 */
#include "git/status/staged_change.hpp"

namespace ovix::git::status {

std::optional<StagedChange> staged_change_from_entry(const RepoPath& path,
                                                     const StatusEntry& entry) {
  if (!entry.index_code || entry.is_conflicted()) return std::nullopt;
  return StagedChange{path, entry.index_id, entry.original_path, entry.index_mode, *entry.index_code};
}

StagedChanges staged_changes(const StatusMap& status_map) {
  StagedChanges out;
  for (const auto& [path, entry] : status_map) {
    // Conflicted entries are only counted: staged_change_from_entry returns nothing for them, even
    // with an index code.
    if (entry.is_conflicted()) ++out.conflicted;
    if (auto change = staged_change_from_entry(path, entry)) out.changes.push_back(std::move(*change));
  }
  return out;
}

}  // namespace ovix::git::status
