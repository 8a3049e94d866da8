/*
 * Gives the printed name of a worktree entry kind as a string literal, which the caller must not
 * free. A value outside the listed kinds gives "?".
 */
#pragma once

#include "git/identity/worktree_entry.hpp"

namespace ovix::probe {

inline const char* kind_name(git::identity::WorktreeEntryKind kind) {
  using git::identity::WorktreeEntryKind;
  switch (kind) {
    case WorktreeEntryKind::Missing: return "Missing";
    case WorktreeEntryKind::File: return "File";
    case WorktreeEntryKind::Symlink: return "Symlink";
    case WorktreeEntryKind::Directory: return "Directory";
    case WorktreeEntryKind::Metadata: return "Metadata";
    case WorktreeEntryKind::OverLimit: return "OverLimit";
  }
  return "?";
}

}  // namespace ovix::probe
