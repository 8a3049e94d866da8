#pragma once

// Guarded, size-capped reads of worktree paths, shared by identities and whole-content previews.
//
// The path is walked from the worktree root one component at a time, each step opened relative to
// the folder checked before it and without following a symbolic link, and the entry is read from
// the descriptor that was checked: a link swapped in while the walk runs is refused, never
// followed out of the worktree. Anything that is not a regular file, a symbolic link or a
// directory (a FIFO, device or socket) is refused without being opened for reading, so a read
// never blocks. Nothing on disk is changed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "git/identity/worktree_entry.hpp"
#include "git/identity/worktree_path_error.hpp"

namespace ovix::git::identity {

// The cap of every worktree read for identities and exact diffs: 1 MiB.
inline constexpr std::size_t kHunkIdentityLimit = 1048576;

struct WorktreeFile {
  WorktreeEntryKind kind = WorktreeEntryKind::Missing;
  std::string content;  // a file's bytes (at most the cap), a link's target, a status record, else empty
};

// Reads `path` below `root` (the root itself is trusted and may be reached through links).
// `path` must be safe (see is_safe_relative_path), else UnsafePath. A missing folder on the way
// gives Missing; an ancestor that is a link or not a folder gives CrossesSymlink; a FIFO, device
// or socket gives NotRegularFile; a file longer than `cap` gives TooLarge (exactly `cap` bytes is
// accepted); any other failure of the system is Inspect. A link target has no cap.
std::expected<WorktreeFile, WorktreePathError> read_worktree_file(const std::filesystem::path& root,
                                                                  const std::filesystem::path& path, std::size_t cap);

// As read_worktree_file, but a path that read_worktree_file refuses for its size or type still
// gets an entry: a regular file longer than `cap`, and a FIFO, device or socket, give Metadata
// with their status record, and are never read.
std::expected<WorktreeFile, WorktreePathError> read_worktree_file_or_metadata(const std::filesystem::path& root,
                                                                              const std::filesystem::path& path,
                                                                              std::size_t cap);

// read_worktree_file with kHunkIdentityLimit, as the entry of an identity. A regular file over
// the limit is not an error here: its entry is OverLimit, its content the file's length and the
// SipHash-1-3 (both keys zero) of all its bytes, each as 8 little-endian bytes, so that an
// identity can still be compared while the file itself is never held.
std::expected<WorktreeEntry, WorktreePathError> read_hunk_identity_file(const std::filesystem::path& root,
                                                                        const std::filesystem::path& path);

// The size of the regular file at `path` below `root`, found by the same guarded walk without
// opening or reading the file; none when anything else is there (nothing, a symbolic link, a
// folder, a FIFO, device or socket).
std::expected<std::optional<std::uint64_t>, WorktreePathError> worktree_file_size(const std::filesystem::path& root,
                                                                                  const std::filesystem::path& path);

// Succeeds when `path` is safe and every existing ancestor of it below `root` is a real folder
// (not a link to one); missing ancestors are accepted. The entry itself is not examined.
std::expected<void, WorktreePathError> check_ancestors(const std::filesystem::path& root,
                                                       const std::filesystem::path& path);

}  // namespace ovix::git::identity
