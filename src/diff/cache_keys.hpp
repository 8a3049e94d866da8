#pragma once

// The keys the diff preparation caches its stages under. A key equals another only when every
// field does, so a reloaded repository (a new context generation) or changed contents miss.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "git/diff/diff_request.hpp"
#include "git/diff/language.hpp"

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

}  // namespace ovix::diff
