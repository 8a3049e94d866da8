/*
 * Each key's fields go to the hasher in a fixed order, so reordering the writes changes the
 * hashes.
 */
#include "diff/cache_keys.hpp"

namespace ovix::diff {

namespace {

// Without the presence flag, an absent value followed by 5 would feed the same input as 5 followed
// by an absent value.
void write_optional_u64(git::diff::StableHasher& hasher, const std::optional<std::uint64_t>& value) {
  hasher.write_bool(value.has_value());
  if (value) hasher.write_u64(*value);
}

}  // namespace

void hash_into(git::diff::StableHasher& hasher, const DiffCacheKey& key) {
  hasher.write_path(key.repository);
  git::diff::hash_into(hasher, key.request);
  hasher.write_u64(key.context_generation);
}

void hash_into(git::diff::StableHasher& hasher, const FileSyntaxKey& key) {
  hasher.write_u64(key.file_id);
  hasher.write_u8(git::diff::language_byte(key.language));
  write_optional_u64(hasher, key.old_fingerprint);
  write_optional_u64(hasher, key.new_fingerprint);
}

void hash_into(git::diff::StableHasher& hasher, const SyntaxCacheKey& key) {
  hash_into(hasher, key.diff_key);
  hasher.write_u64(key.files.size());
  for (const FileSyntaxKey& file : key.files) hash_into(hasher, file);
}

}  // namespace ovix::diff
