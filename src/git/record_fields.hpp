#pragma once

// Field readers shared by the history, refs and stash loaders (their own fields are read in
// history/history_fields.hpp and stash/stash_fields.hpp). Each list reader stops at the
// first bad element and returns its error; no partial list is returned.

#include <expected>
#include <span>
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

// Object ids from `pieces`, each read as by `object_id_field`; the first bad piece ends the list
// with its error.
std::expected<std::vector<std::string>, GitReadError> object_ids(std::span<const std::string_view> pieces,
                                                                 std::string_view not_utf8);

}  // namespace ovix::git
