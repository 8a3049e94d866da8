#pragma once

// The keys the diff preparation caches its stages under. A key equals another only when every
// field does, so a reloaded repository (a new context generation) or changed contents miss.
// Hashing feeds the same fields through the stable hasher's writers, the syntax key through the
// diff key's own writer, so hash and equality cannot disagree.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "git/diff/diff_request.hpp"
#include "git/diff/language.hpp"
#include "git/diff/stable_hasher.hpp"

namespace ovix::diff {

// Which request of which repository a diff answers, planned on which repository context.
struct DiffCacheKey {
  std::filesystem::path repository;  // where the Git commands run
  git::diff::DiffRequest request;
  std::uint64_t context_generation = 0;

  // The repository path compares byte for byte, as the request's paths do.
  friend bool operator==(const DiffCacheKey& a, const DiffCacheKey& b) {
    return a.repository.native() == b.repository.native() && a.request == b.request &&
           a.context_generation == b.context_generation;
  }
};

// What the syntax of one file depends on besides the request.
struct FileSyntaxKey {
  std::uint64_t file_id = 0;
  std::optional<git::diff::Language> language;
  // Fingerprints of the whole old and new contents; absent when not acquired or not fingerprinted.
  std::optional<std::uint64_t> old_fingerprint;
  std::optional<std::uint64_t> new_fingerprint;

  friend bool operator==(const FileSyntaxKey&, const FileSyntaxKey&) = default;
};

struct SyntaxCacheKey {
  DiffCacheKey diff_key;
  std::vector<FileSyntaxKey> files;  // one per file of the diff, in file order

  friend bool operator==(const SyntaxCacheKey&, const SyntaxCacheKey&) = default;
};

// The repository path's bytes, the request, the context generation.
void hash_into(git::diff::StableHasher& hasher, const DiffCacheKey& key);
// The file id, the language byte (255 for none), each fingerprint as a presence byte and value.
void hash_into(git::diff::StableHasher& hasher, const FileSyntaxKey& key);
// The diff key, the file count, each file key.
void hash_into(git::diff::StableHasher& hasher, const SyntaxCacheKey& key);

template <typename Key>
std::uint64_t stable_hash(const Key& key) {
  git::diff::StableHasher hasher;
  hash_into(hasher, key);
  return hasher.finish();
}

}  // namespace ovix::diff

template <>
struct std::hash<ovix::diff::DiffCacheKey> {
  std::size_t operator()(const ovix::diff::DiffCacheKey& key) const { return ovix::diff::stable_hash(key); }
};

template <>
struct std::hash<ovix::diff::SyntaxCacheKey> {
  std::size_t operator()(const ovix::diff::SyntaxCacheKey& key) const { return ovix::diff::stable_hash(key); }
};
