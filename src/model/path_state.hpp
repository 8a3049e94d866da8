#pragma once

// The display state of one row of the Changes tree: of a file from its status entry, of a folder
// summarised over every file below it.

#include <cstdint>

namespace ovix::model {

// Side values besides a change code (0 to 6).
inline constexpr std::uint8_t kSideUnchanged = 254;  // no change on that side
inline constexpr std::uint8_t kSideMixed = 255;      // files below a folder differ on that side

struct PathState {
  bool conflicted = false;               // the file is unmerged; a folder: some file below is
  std::uint8_t index = kSideUnchanged;   // index-side code
  std::uint8_t worktree = kSideUnchanged;  // working-tree-side code
  bool missing = false;                  // missing from the working tree; a folder: every file below is

  friend bool operator==(const PathState&, const PathState&) = default;
};

// A folder's state over every file at any depth below it.
using FolderSummary = PathState;

}  // namespace ovix::model
