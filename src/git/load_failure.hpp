#pragma once

// The error of the history, refs and stash loaders (GitReadError), and the failure record every
// background read job hands to the application instead of a result (LoadFailure).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "git/command/git_process_error.hpp"

namespace ovix::git {

// Fixed texts of GitReadError::Malformed, by reader.
inline constexpr std::string_view kTextFieldNotUtf8 = "text field was not UTF-8";         // history, details
inline constexpr std::string_view kRefFieldNotUtf8 = "ref field was not UTF-8";           // refs
inline constexpr std::string_view kStashFieldNotUtf8 = "stash field was not UTF-8";       // stash list
inline constexpr std::string_view kObjectIdNotHex = "object ID was not hexadecimal";
inline constexpr std::string_view kRecordFieldsMissing = "record did not contain the expected NUL-delimited fields";
inline constexpr std::string_view kDetailsFieldsMissing =
    "commit details did not contain the expected NUL-delimited fields";

struct GitReadError {
  // Git's output did not have the expected shape. `message` is one of the constants above
  // (or another fixed text of a reader), never a formatted text.
  struct Malformed {
    std::string_view message;
  };
  std::variant<GitProcessError, Malformed> value;

  static GitReadError git(GitProcessError error) { return GitReadError{std::move(error)}; }
  static GitReadError malformed(std::string_view message) { return GitReadError{Malformed{message}}; }
  bool is_malformed() const { return std::holds_alternative<Malformed>(value); }
};

enum class LoadFailureKind : std::uint8_t {
  Io = 0,           // a path or metadata access failed (repository discovery, path identities)
  Spawn = 1,        // Git could not be started
  Cancelled = 2,    // the job's cancel flag was raised; never shown
  TimedOut = 3,     // Git ran past the job's time-out
  OutputLimit = 4,  // an output stream exceeded its limit
  Command = 5,      // any other failure of the Git process, including an unsuccessful exit
  InvalidData = 6,  // Git's output was malformed
};

struct LoadFailure {
  std::string message;                        // the complete message shown to the user
  std::optional<std::filesystem::path> path;  // only repository discovery sets it
  LoadFailureKind kind = LoadFailureKind::Command;

  friend bool operator==(const LoadFailure&, const LoadFailure&) = default;
};

// The class of a failed Git run.
LoadFailureKind load_failure_kind(const GitProcessError& error);

// A failed Git run as a load failure: its display text, its class, no path.
LoadFailure process_failure(const GitProcessError& error);

// History page, commit details and changed paths: "Git returned malformed commit history: {}".
LoadFailure history_failure(const GitReadError& error);
// Refs: "Git returned malformed refs: {}".
LoadFailure refs_failure(const GitReadError& error);
// Stashes: "Git returned malformed stashes: {}".
LoadFailure stash_failure(const GitReadError& error);

}  // namespace ovix::git
