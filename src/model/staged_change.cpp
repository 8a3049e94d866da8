/*
 * Turns status entries into staged changes one by one, in the status map's order.
 */
#include "model/staged_change.hpp"

namespace ovix::model {

std::optional<StagedChange> staged_change_from_entry(const git::RepoPath& path,
                                                     const git::status::StatusEntry& entry) {
  // Past this check `index_code` holds a value, so it can be dereferenced below.
  if (!entry.index_code || entry.is_conflicted()) return std::nullopt;
  return StagedChange{path, entry.index_id, entry.original_path, entry.index_mode, *entry.index_code};
}

StagedChanges staged_changes(const git::status::StatusMap& status_map) {
  StagedChanges out;
  for (const auto& [path, entry] : status_map) {
    // A conflicted entry is only counted: the call below gives nothing for it.
    if (entry.is_conflicted()) ++out.conflicted;
    if (auto change = staged_change_from_entry(path, entry)) out.changes.push_back(std::move(*change));
  }
  return out;
}

}  // namespace ovix::model
