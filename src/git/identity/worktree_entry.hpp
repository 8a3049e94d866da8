#pragma once

// What is at one worktree path, as an identity keeps it.

#include <cstdint>
#include <filesystem>
#include <string>

namespace ovix::git::identity {

enum class WorktreeEntryKind : std::uint8_t {
  Missing = 0,    // nothing at the path (or below a missing folder); no content
  File = 1,       // a regular file; its bytes, at most the read's cap
  Symlink = 2,    // a symbolic link; its target exactly as the system stores it
  Directory = 3,  // a directory; no content
  // A file too large to keep, or a FIFO, device or socket: its status record (device, inode,
  // mode, size, modification and change times), never its bytes. Only path identities use it.
  Metadata = 4,
  // A regular file longer than the identity limit: its length and a digest of all its bytes
  // (see read_hunk_identity_file). Enough to notice a change; no hunk of it can be acted on.
  OverLimit = 5,
};

struct WorktreeEntry {
  std::filesystem::path path;  // the normalized repository-relative path
  WorktreeEntryKind kind = WorktreeEntryKind::Missing;
  std::string content;  // raw bytes, by kind

  // Paths compare component by component; kind and content exactly.
  friend bool operator==(const WorktreeEntry& a, const WorktreeEntry& b);
};

}  // namespace ovix::git::identity
