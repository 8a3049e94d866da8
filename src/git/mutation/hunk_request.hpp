#pragma once

// The exact hunks a hunk request carries: which hunks of one diff file the user picked. The
// builders themselves (MutationRequest::stage_or_unstage_hunks, discard_hunks and from_hunks) are
// declared with the request and defined beside this.

#include <cstdint>
#include <span>
#include <vector>

#include "git/diff/exact_diff.hpp"

namespace ovix::git::mutation {

// The hunks whose id is among `sorted_ids` (ascending, no repeats), in the file's order. Views
// into `hunks`.
std::vector<const diff::DiffHunk*> select_file_hunks(std::span<const diff::DiffHunk> hunks,
                                                     std::span<const std::uint64_t> sorted_ids);

}  // namespace ovix::git::mutation
