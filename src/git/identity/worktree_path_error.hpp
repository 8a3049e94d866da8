#pragma once

// Why a repository-relative path was refused or could not be read from the worktree. Display
// texts are exact: mutation and diff failures show them unchanged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

#include "git/command/git_process_error.hpp"
#include "platform/io_error.hpp"

namespace ovix::git::identity {

struct WorktreePathError {
  // A Git run of an identity failed: the run's own text.
  struct Git {
    GitProcessError error;
    friend bool operator==(const Git&, const Git&) = default;
  };
  // "mutation path is not a safe repository-relative path: '{}'".
  struct UnsafePath {
    std::filesystem::path path;
    friend bool operator==(const UnsafePath&, const UnsafePath&) = default;
  };
  // "could not inspect worktree path '{}': {}".
  struct Inspect {
    std::filesystem::path path;
    platform::IoError error;
    friend bool operator==(const Inspect&, const Inspect&) = default;
  };
  // "worktree path '{}' is not a regular file or symlink" (a FIFO, device or socket: opening one
  // could block or act on a device).
  struct NotRegularFile {
    std::filesystem::path path;
    friend bool operator==(const NotRegularFile&, const NotRegularFile&) = default;
  };
  // "worktree path '{}' crosses a symlink or non-directory ancestor".
  struct CrossesSymlink {
    std::filesystem::path path;
    friend bool operator==(const CrossesSymlink&, const CrossesSymlink&) = default;
  };
  // "worktree path '{}' exceeds the {} byte hunk identity limit".
  struct TooLarge {
    std::filesystem::path path;
    std::size_t limit;
    friend bool operator==(const TooLarge&, const TooLarge&) = default;
  };

  using Value = std::variant<Git, UnsafePath, Inspect, NotRegularFile, CrossesSymlink, TooLarge>;
  Value value;

  enum class Kind : std::uint8_t { Git, UnsafePath, Inspect, NotRegularFile, CrossesSymlink, TooLarge };
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The exact text users read. Paths are the relative path asked about, anything that is not
  // UTF-8 shown as U+FFFD.
  std::string display() const;

  friend bool operator==(const WorktreePathError&, const WorktreePathError&) = default;
};

}  // namespace ovix::git::identity
