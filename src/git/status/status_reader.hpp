#pragma once

// The porcelain v2 status reader: the complete standard output of
//   status --porcelain=v2 -z --untracked-files=all --renames --ignore-submodules=none
// becomes the status map, strictly: the first malformed record fails the whole output and no
// entry is returned. Each entry's worktree presence is read from the file system while parsing.

#include <expected>
#include <filesystem>
#include <string_view>

#include "git/status/status_entry.hpp"
#include "git/status/status_parse_error.hpp"

namespace ovix::git::status {

// `root` (the working-tree root) is used only for the presence queries.
std::expected<StatusMap, StatusParseError> parse(const std::filesystem::path& root, std::string_view output);

}  // namespace ovix::git::status
