#pragma once

// Fields of the history records (history pages, commit details, changed paths). Each list reader
// stops at the first bad element and returns its error; no partial list is returned.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/load_failure.hpp"

namespace ovix::git::history {

// One parent id of a history record (UTF-8 text "text field was not UTF-8").
std::expected<std::string, GitReadError> object_id_field(std::string_view field);
// Parents of a history record: empty field -> none; otherwise split at every single space, and
// every piece (also an empty one between two spaces or at either end) must be an object id.
std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field);
// Changed paths of a commit: NUL-separated, empty fields skipped, each with Git's bytes whatever
// their encoding (a diff of that file names it exactly).
std::vector<std::filesystem::path> collect_changed_paths(std::string_view bytes);

}  // namespace ovix::git::history
