#pragma once

// Field readers shared by the history, refs and stash loaders. Each list reader stops at the
// first bad element and returns its error; no partial list is returned.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/load_failure.hpp"

namespace ovix::git {

// The field as owned text when it is valid UTF-8, else Malformed carrying `not_utf8` (the
// reader's fixed text, e.g. kRefFieldNotUtf8).
std::expected<std::string, GitReadError> text_field(std::string_view field, std::string_view not_utf8);

// Whether `text` is how Git prints an object id: at least 40 ASCII hexadecimal digits, either case.
bool is_object_id(std::string_view text);

// An object id: a text field (UTF-8 failure `not_utf8`) of at least 40 ASCII hexadecimal digits
// (either case, kept as printed), else Malformed "object ID was not hexadecimal".
std::expected<std::string, GitReadError> object_id_field(std::string_view field, std::string_view not_utf8);

namespace history {
// One parent id of a history record (UTF-8 text "text field was not UTF-8").
std::expected<std::string, GitReadError> object_id_field(std::string_view field);
// Parents of a history record: empty field -> none; otherwise split at every single space, and
// every piece (also an empty one between two spaces or at either end) must be an object id.
std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field);
// One changed path of a commit ("commit path was not valid UTF-8").
std::expected<std::filesystem::path, GitReadError> changed_path_field(std::string_view field);
// Changed paths of a commit: NUL-separated, empty fields skipped.
std::expected<std::vector<std::filesystem::path>, GitReadError> collect_changed_paths(std::string_view bytes);
}  // namespace history

namespace stash {
// One parent id of a stash record (UTF-8 text "stash field was not UTF-8").
std::expected<std::string, GitReadError> object_id_field(std::string_view field);
// Parents of a stash record: split at ASCII white space (tab, LF, FF, CR, space), empty tokens
// skipped, each token an object id.
std::expected<std::vector<std::string>, GitReadError> parent_ids(std::string_view field);
}  // namespace stash

}  // namespace ovix::git
