#pragma once

// The ids of files and hunks. They hash the request and what identifies the file or hunk inside
// it, so the same request over the same repository state gives the same ids in every run.

#include <cstdint>

#include "git/diff/diff_request.hpp"
#include "git/diff/exact_diff.hpp"
#include "git/diff/stable_hasher.hpp"

namespace ovix::git::diff {

// A hasher that has taken the request: the start of every id of that request's diff.
StableHasher request_hasher(const DiffRequest& request);

// Request, old path, new path, old object id, new object id (each optional: presence, value).
std::uint64_t file_id(const StableHasher& request_hash, const DiffFile& file);
// Request, the file's old and new path, the four header numbers, the header line.
std::uint64_t hunk_id(const StableHasher& request_hash, const DiffFile& file, const DiffHunk& hunk);

}  // namespace ovix::git::diff
