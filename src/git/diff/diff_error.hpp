#pragma once

// Why an exact diff could not be acquired. Nothing partial comes with it: every error discards
// what was acquired so far.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "git/command/git_process_error.hpp"
#include "git/diff/patch_parse_error.hpp"
#include "git/identity/worktree_path_error.hpp"

namespace ovix::git::diff {

inline constexpr std::string_view kRepositoryChangedText = "repository changed while the exact diff was being acquired";

struct DiffError {
  // An identity read failed: the worktree error's own text.
  struct Worktree {
    identity::WorktreePathError error;
    friend bool operator==(const Worktree&, const Worktree&) = default;
  };
  // A Git run failed: the run's own text.
  struct Git {
    GitProcessError error;
    friend bool operator==(const Git&, const Git&) = default;
  };
  // "Git returned a malformed patch: {}".
  struct Patch {
    PatchParseError error;
    friend bool operator==(const Patch&, const Patch&) = default;
  };
  // The identity or the stash moved while the diff was acquired.
  struct RepositoryChanged {
    friend bool operator==(const RepositoryChanged&, const RepositoryChanged&) = default;
  };

  // Comparing these working-tree files needs filter drivers of the repository's own
  // configuration, which run only once the repository is trusted.
  struct FiltersHeldBack {
    std::vector<std::filesystem::path> paths;  // at least one
    std::vector<std::string> filters;          // at least one, in the order first needed
    friend bool operator==(const FiltersHeldBack&, const FiltersHeldBack&) = default;
  };

  // The comparison needs an object this partial clone does not hold, and Git may not fetch it
  // while the repository is untrusted: fetching runs what the repository names for its remote.
  struct NotInPartialClone {
    std::optional<std::filesystem::path> path;  // where the comparison has the object, when known
    std::string object;                         // its id, as Git named it
    friend bool operator==(const NotInPartialClone&, const NotInPartialClone&) = default;
  };

  // A working-tree file larger than the preview reads: nothing of it was read, by Git or here.
  struct TooLarge {
    std::filesystem::path path;
    std::uint64_t size = 0;  // bytes
    friend bool operator==(const TooLarge&, const TooLarge&) = default;
  };

  std::variant<Worktree, Git, Patch, RepositoryChanged, FiltersHeldBack, NotInPartialClone, TooLarge> value;

  enum class Kind : std::uint8_t {
    Worktree,
    Git,
    Patch,
    RepositoryChanged,
    FiltersHeldBack,
    NotInPartialClone,
    TooLarge
  };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The exact text users read.
  std::string display() const;

  friend bool operator==(const DiffError&, const DiffError&) = default;
};

}  // namespace ovix::git::diff
