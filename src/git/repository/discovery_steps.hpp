#pragma once

// The steps of repository discovery, each usable alone; only this folder strings them together
// (`discover` in discover.hpp). Every Git command runs through git::run with the job's settings
// and cancel token, against exactly the directory it is given.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "git/command/git_settings.hpp"
#include "git/repository/discovery.hpp"
#include "git/repository/probe_fields.hpp"
#include "git/repository/repository_error.hpp"
#include "platform/cancel_token.hpp"

namespace ovix::git::repository {

// The canonical absolute form of `path` (symbolic links resolved); AccessPath with the path as
// given on failure.
std::expected<std::filesystem::path, RepositoryError> canonical_path(const std::filesystem::path& path);

// The kind, the absolute git directory and the working-tree root of the repository at
// `directory`, from one `rev-parse` (see `location_from_probe`), and a second one for the git
// directory alone when a path holds a line feed.
std::expected<Location, RepositoryError> probe_location(const GitSettings& settings, const platform::CancelToken& cancel,
                                                        const std::filesystem::path& directory);

// The HEAD and upstream commands, one run each, so discovery can run them side by side.
std::expected<GitOutput, RepositoryError> run_symbolic_head(const GitSettings& settings,
                                                            const platform::CancelToken& cancel,
                                                            const std::filesystem::path& directory);
std::expected<GitOutput, RepositoryError> run_head_commit(const GitSettings& settings,
                                                          const platform::CancelToken& cancel,
                                                          const std::filesystem::path& directory);
std::expected<GitOutput, RepositoryError> run_upstream(const GitSettings& settings, const platform::CancelToken& cancel,
                                                       const std::filesystem::path& directory);
// The upstream's name from the output of `run_upstream`, or nothing when Git reports none.
std::expected<std::optional<std::string>, RepositoryError> upstream_from_output(const GitOutput& output);

}  // namespace ovix::git::repository
