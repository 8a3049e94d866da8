#pragma once

// The stash list. A stash is known by its content (StashKey), never by its position, so a
// selection still names the same stash after a new one is pushed on top.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/runner.hpp"
#include "git/load_failure.hpp"

namespace ovix::git::stash {

struct StashKey {
  std::string revision;  // the stash's object id (same text as `id`)
  std::string id;
  std::string parents;  // the parent field exactly as printed
  std::string date;     // author date, strict ISO 8601, as printed
  std::string subject;  // reflog subject, as printed; escaped when not UTF-8 (platform::shown_bytes)
  // Older stashes in the same list with equal id, parents, date and subject; 0 for the oldest.
  std::size_t ordinal = 0;

  // The selector is not kept: it is the stash's position, which a push on top changes.
  static StashKey make(std::string_view selector, std::string id, std::string parents, std::string date,
                       std::string subject, std::size_t ordinal);

  friend bool operator==(const StashKey&, const StashKey&) = default;
};

struct StashEntry {
  StashKey key;
  std::string selector;  // reflog selector as printed (stash@{N})
  std::string date;
  std::string subject;
  std::vector<std::filesystem::path> paths;  // sorted by path components, no duplicates
  std::optional<std::string> first_parent;   // the commit the stash was made on

  friend bool operator==(const StashEntry&, const StashEntry&) = default;
};

inline constexpr std::string_view kStashSelectorInvalid = "stash selector was invalid";

// Reads the standard output of the stash list command: newest first, paths left empty.
std::expected<std::vector<StashEntry>, GitReadError> parse_stash_list(std::string_view output);

// The stash list without paths (also used to check that a stash still exists with its key).
std::expected<std::vector<StashEntry>, GitReadError> list_stashes(const std::filesystem::path& repository,
                                                                  const GitSettings& settings,
                                                                  const platform::CancelToken& cancel);

}  // namespace ovix::git::stash
