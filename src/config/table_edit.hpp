#pragma once

// Setting keys of one table in a TOML text by changing only their own lines, so that a user's
// comments, blank lines, order and spelling stay as they were written.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ovix::config {

// One key of the table and its new value, already written as TOML (`"split"`, `true`).
struct KeyValueText {
  std::string_view key;
  std::string value;
};

// The text with each key of `[table]` set: a key's line keeps its indentation, spelling and
// trailing comment and gets the new value; a missing key is added after the table's last key; a
// missing table is added at the end. None when the text holds the table or a key in a form this
// line editor does not change safely (multi-line strings, a dotted or inline table, a key written
// twice, a value it cannot delimit): the caller then writes the whole document instead. The
// caller checks that the result reads as the intended document.
std::optional<std::string> set_table_keys(std::string_view text, std::string_view table,
                                          std::span<const KeyValueText> values);

}  // namespace ovix::config
