#pragma once

// One Git invocation. The argument vector always starts with `--no-optional-locks`, `-C` and the
// repository path, so every command runs without optional locks against exactly the repository
// it was built for. The record is plain data: program, environment, time-out and default limits
// come from the job's GitSettings and the child environment; what is held back from it, from its
// access and the policy of its repository.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovix::git::command {

// What a command does to its repository, which decides what the runner holds back while the user
// has not trusted that repository (see repository_policy.hpp).
enum class GitAccess : std::uint8_t {
  // Only looks: the default, so that no read can run without what is held back.
  Read,
  // A change the user asked for (staging, committing, a stash, a branch, ...): runs as configured,
  // so that staging through a clean filter, say, filters.
  Change,
  // A fetch, pull or push: the remote's transport settings are held back.
  Synchronisation,
  // The configuration listing that learns what to hold back: it must see the repository's values
  // as its files write them, so the held-back settings are not applied to it.
  ConfigListing,
};

struct GitCommand {
  // When present, the standard-output byte limit of this command instead of the settings' one.
  std::optional<std::size_t> stdout_limit_override;
  // The complete argument vector after the program name; each element reaches Git as exactly
  // one argument, bytes unchanged.
  std::vector<std::string> args;
  // Exit codes that count as success (membership only; order and duplicates do not matter).
  std::vector<std::int32_t> accepted_exit_codes{0};
  // Bytes for standard input; when absent the child reads the null device. Never changed once
  // set; shared because the runner keeps its own reference while it writes.
  std::shared_ptr<const std::string> stdin_bytes;
  // When true, output beyond the limit is dropped and the run still succeeds with the flag set.
  bool allow_stdout_truncation = false;
  bool allow_stderr_truncation = false;
  GitAccess access = GitAccess::Read;

  // `--no-optional-locks`, `-C`, `repository` (exactly as given, not canonicalised), then `args`;
  // accepted codes [0]; no standard input; no override; no truncation allowed.
  static GitCommand make(const std::filesystem::path& repository, std::vector<std::string> args);
  static GitCommand make(const std::filesystem::path& repository, std::span<const std::string> args);
  static GitCommand make(const std::filesystem::path& repository, std::initializer_list<std::string_view> args);

  // The command with standard input set to exactly `bytes` (a buffer set earlier is released).
  // Empty bytes give an empty standard input that is closed at once.
  [[nodiscard]] GitCommand with_stdin(std::string bytes) &&;
  [[nodiscard]] GitCommand with_stdin(std::string bytes) const&;
  // The command with `accepted_exit_codes` replaced by `codes`. An empty list makes every exit a
  // failure.
  [[nodiscard]] GitCommand with_accepted_exit_codes(std::vector<std::int32_t> codes) &&;
  [[nodiscard]] GitCommand with_accepted_exit_codes(std::vector<std::int32_t> codes) const&;
  // The command with `access` set.
  [[nodiscard]] GitCommand as(GitAccess kind) &&;
};

}  // namespace ovix::git::command

namespace ovix::git {
using command::GitAccess;
using command::GitCommand;
}  // namespace ovix::git
