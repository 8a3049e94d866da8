#pragma once

// What the Preview asks to see: which paths of which target. Acquisition copies the request into
// the diff it answers and hashes it into the ids of files and hunks, and the diff caches key on
// it, so two requests are equal only when every byte is.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "git/diff/stable_hasher.hpp"
#include "git/stash/stash_entry.hpp"

namespace ovix::git::diff {

struct DiffTarget {
  // The index against the working tree.
  struct Worktree {
    friend bool operator==(const Worktree&, const Worktree&) = default;
  };
  // HEAD against the index.
  struct Index {
    friend bool operator==(const Index&, const Index&) = default;
  };
  // One revision against its first parent.
  struct Commit {
    std::string revision;
    friend bool operator==(const Commit&, const Commit&) = default;
  };
  // Two revisions.
  struct Range {
    std::string from;
    std::string to;
    friend bool operator==(const Range&, const Range&) = default;
  };
  // A stash, known by its content; `base` is the commit it was made on (its first parent).
  struct Stash {
    stash::StashKey key;
    std::optional<std::string> base;
    friend bool operator==(const Stash&, const Stash&) = default;
  };

  std::variant<Worktree, Index, Commit, Range, Stash> value;

  enum class Kind : std::uint8_t { Worktree, Index, Commit, Range, Stash };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const DiffTarget&, const DiffTarget&) = default;
};

struct DiffRequest {
  std::vector<std::filesystem::path> paths;  // repository-relative; empty means the whole target
  DiffTarget target;
  std::uint16_t context_lines = 3;
  bool ignore_whitespace = false;

  // Paths compare byte for byte: `a//b` and `a/b` are different requests.
  friend bool operator==(const DiffRequest& a, const DiffRequest& b);
};

// The target as a variant byte, then its fields in order (a stash: its key's five texts and
// ordinal, then the optional base commit).
void hash_into(StableHasher& hasher, const DiffTarget& target);
// The path count, each path, the target, the context lines and the whitespace flag.
void hash_into(StableHasher& hasher, const DiffRequest& request);

}  // namespace ovix::git::diff
