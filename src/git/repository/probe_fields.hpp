#pragma once

// Readers of the short line outputs of the discovery commands. Each returns its value or the
// Malformed error the load reports.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/repository/discovery.hpp"
#include "git/repository/repository_error.hpp"

namespace ovix::git::repository {

// The lines of a command's standard output (split at line feeds, one trailing carriage return
// removed, empty lines dropped), each required to be UTF-8, else "metadata is not UTF-8".
std::expected<std::vector<std::string_view>, RepositoryError> probe_lines(std::string_view bytes);

// Exactly "true" or "false", else "repository-kind probe returned a non-boolean field".
std::expected<bool, RepositoryError> parse_bool(std::string_view line);

// A path with the line's bytes, which must be UTF-8, else "path is not valid UTF-8 on Windows".
std::expected<std::filesystem::path, RepositoryError> path_from_git(std::string_view line);

// The commit id of `rev-parse --verify HEAD`: exactly one line, else "HEAD object ID"; at least 40
// hexadecimal digits (either case, kept), else "HEAD object ID is not hexadecimal".
std::expected<std::string, RepositoryError> head_id_from_output(std::string_view bytes);

}  // namespace ovix::git::repository
