#pragma once

// The configured upstream of the current branch, exactly as branch.<name>.remote and
// branch.<name>.merge say, and where Git resolves it with HEAD's ahead and behind counts. An
// ambiguous or invalid configuration is an error, never a guess.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/command/git_settings.hpp"
#include "git/remote/configured_upstream.hpp"
#include "git/remote/remote_config_error.hpp"
#include "git/repository/discovery.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::remote {

struct AheadBehind {
  std::uint32_t ahead = 0;
  std::uint32_t behind = 0;

  friend bool operator==(const AheadBehind&, const AheadBehind&) = default;
};

// The upstream of `branch` (the branch `head` names, unborn or not), or none when neither key is
// set. Two config reads always; with an unborn HEAD nothing more. Exit 128 of either rev-parse
// leaves the fields that depend on it none.
std::expected<std::optional<ConfiguredUpstream>, RemoteConfigError> resolve_upstream(
    const std::filesystem::path& repository, const repository::HeadState& head, std::string_view branch,
    const GitSettings& settings, const platform::CancelToken& cancel);

// The one line of a Git output that prints a single value: UTF-8, one line with or without its
// final line feed, not empty (else Malformed with `missing_detail`, a fixed text), nothing after.
std::expected<std::string, RemoteConfigError> single_value_output(std::string_view output,
                                                                  std::string_view missing_detail);
// The same without the UTF-8 check, for a ref name, which keeps its bytes.
std::expected<std::string, RemoteConfigError> single_line_output(std::string_view output,
                                                                 std::string_view missing_detail);

// The two counts of `rev-list --left-right --count`: one line of two unsigned 32-bit numbers, each
// with an optional "+", separated by ASCII white space.
std::expected<AheadBehind, RemoteConfigError> parse_ahead_behind(std::string_view output);

}  // namespace ovix::git::remote
