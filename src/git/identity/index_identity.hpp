#pragma once

// The exact baseline of a set of paths: HEAD, their index entries and their worktree entries,
// kept as raw bytes. A mutation compares the identity it was planned on with one taken just
// before it runs, and an exact diff takes one before and after reading; any difference stops them.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/identity/worktree_entry.hpp"
#include "git/identity/worktree_path_error.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::identity {

struct IndexIdentity {
  // One byte, 1 when `rev-parse --verify HEAD` succeeded and 0 otherwise (no commit yet), then
  // that command's standard output.
  std::string head;
  // The unparsed output of `ls-files --stage -z` for the paths (the whole index for no paths).
  std::string index;
  // One entry per normalized path, in path order.
  std::vector<WorktreeEntry> worktree;

  // Exact: equal bytes, and equal entries at each position.
  friend bool operator==(const IndexIdentity&, const IndexIdentity&) = default;
};

// Takes the identity of `paths` (normalized first; an unsafe path is refused before Git runs) in
// the worktree at `repository`, which names the repository for Git and is the root of the
// worktree reads. Both Git runs use `settings` and `cancel`, so a cancelled or timed-out run
// fails with the Git variant. An identity is only ever returned complete: a file over
// kHunkIdentityLimit is kept as an OverLimit entry (its length and digest), never cut short.
std::expected<IndexIdentity, WorktreePathError> read_index_identity(const std::filesystem::path& repository,
                                                                    std::span<const std::filesystem::path> paths,
                                                                    const GitSettings& settings,
                                                                    const platform::CancelToken& cancel);

// The most worktree bytes one path identity keeps, over all its paths.
inline constexpr std::size_t kPathIdentityBudget = 32 * 1024 * 1024;

// The identity of paths about to be discarded or deleted, compared like any other. Unlike
// read_index_identity it never refuses a path for its size or type, so that any path can still be
// discarded: a file keeps its bytes while it fits both kHunkIdentityLimit and what is left of
// kPathIdentityBudget, and is otherwise kept by its status record (Metadata), as is a FIFO,
// device or socket. A status record misses only a rewrite of the same size within the same
// file-system clock tick as the read.
std::expected<IndexIdentity, WorktreePathError> read_path_identity(const std::filesystem::path& repository,
                                                                   std::span<const std::filesystem::path> paths,
                                                                   const GitSettings& settings,
                                                                   const platform::CancelToken& cancel);

}  // namespace ovix::git::identity
