#pragma once

// Fields of the stash records. A list reader stops at the first bad element and returns its
// error; no partial list is returned.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "git/load_failure.hpp"

namespace ovix::git::stash {

// One parent id of a stash record (UTF-8 text "stash field was not UTF-8").
std::expected<std::string, GitReadError> object_id_field(std::string_view field);
// Parents of a stash record: split at ASCII white space (tab, LF, FF, CR, space), empty tokens
// skipped, each token an object id.
std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field);

}  // namespace ovix::git::stash
