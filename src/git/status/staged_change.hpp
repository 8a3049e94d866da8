#pragma once

// The staged paths of a status map: what a commit would record. The commit composer captures
// them when it opens and the commit executor reads them again before it commits, so they live
// beside the status map rather than in the model.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "git/status/status_entry.hpp"

namespace ovix::git::status {

struct StagedChange {
  RepoPath path;                          // the status map key
  std::optional<std::string> index_id;
  std::optional<RepoPath> original_path;  // rename or copy source
  std::optional<std::uint32_t> index_mode;
  ChangeCode code = ChangeCode::Modified; // the index code

  friend bool operator==(const StagedChange&, const StagedChange&) = default;
};

// The staged change of one entry; nothing when the entry has no index code or is conflicted.
std::optional<StagedChange> staged_change_from_entry(const RepoPath& path, const StatusEntry& entry);

struct StagedChanges {
  std::vector<StagedChange> changes;  // in status-map order
  std::size_t conflicted = 0;         // entries with a conflict

  friend bool operator==(const StagedChanges&, const StagedChanges&) = default;
};

StagedChanges staged_changes(const StatusMap& status_map);

}  // namespace ovix::git::status
