#pragma once

// The full details of one commit, for the detail view of the selected commit.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/runner.hpp"
#include "git/load_failure.hpp"

namespace ovix::git::history {

// For display: one-line texts that are not UTF-8 are escaped (platform::shown_bytes), the body
// decoded lossily.
struct CommitDetails {
  std::string id;
  std::vector<std::string> parents;
  std::string author_name;
  std::string author_email;
  std::string author_date;  // strict ISO 8601, as printed
  std::string committer_name;
  std::string committer_email;
  std::string committer_date;  // strict ISO 8601, as printed
  std::string subject;
  std::string body;  // without trailing carriage returns and line feeds; may be empty

  friend bool operator==(const CommitDetails&, const CommitDetails&) = default;
};

inline constexpr std::size_t kDetailFields = 10;

// Splits at NUL bytes into at most kDetailFields fields; the last takes everything after the
// ninth NUL, further NULs included.
std::vector<std::string_view> detail_fields(std::string_view output);

// Reads the standard output of the show command.
std::expected<CommitDetails, GitReadError> parse_commit_details(std::string_view output);

// `revision` is the selected commit's id; it reaches Git only after --end-of-options.
std::expected<CommitDetails, GitReadError> load_commit_details(const std::filesystem::path& repository,
                                                               std::string_view revision,
                                                               const GitSettings& settings,
                                                               const platform::CancelToken& cancel);

}  // namespace ovix::git::history
