/*
 * Derives file and hunk ids by continuing a hasher that has already taken the request, so the
 * request is hashed once and shared by all ids of a diff.
 */
#include "git/diff/diff_ids.hpp"

namespace ovix::git::diff {

StableHasher request_hasher(const DiffRequest& request) {
  StableHasher hasher;
  hash_into(hasher, request);
  return hasher;
}

std::uint64_t file_id(const StableHasher& request_hash, const DiffFile& file) {
  // Works on a copy, which leaves the caller's hasher ready for the next id.
  StableHasher hasher = request_hash;
  hasher.write_optional_path(file.old_path);
  hasher.write_optional_path(file.new_path);
  hasher.write_optional_bytes(file.old_id);
  hasher.write_optional_bytes(file.new_id);
  return hasher.finish();
}

std::uint64_t hunk_id(const StableHasher& request_hash, const DiffFile& file, const DiffHunk& hunk) {
  StableHasher hasher = request_hash;
  hasher.write_optional_path(file.old_path);
  hasher.write_optional_path(file.new_path);
  // Object ids are left out, so a hunk with the same paths, numbers and header line keeps its id
  // when the blobs change.
  hasher.write_u32(hunk.old_start);
  hasher.write_u32(hunk.old_count);
  hasher.write_u32(hunk.new_start);
  hasher.write_u32(hunk.new_count);
  hasher.write_bytes(hunk.header);
  return hasher.finish();
}

}  // namespace ovix::git::diff
