#pragma once

// Edits of a configuration text that change only the bytes they must: every comment, blank line,
// order, spelling, quoting and line ending the user wrote stays as it was. The places to edit are
// found through the positions the TOML reader records for each key and value, and every edited
// text is read back: unless it reads as exactly the intended document, nothing is returned but a
// refusal, so a layout this editor gets wrong is never written.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ovix::config {

// One key of a table and the value it is to hold.
struct KeySetting {
  std::string_view key;
  std::variant<std::string, bool> value;
};

// The text with each key of the top-level table `table` set. A value already meaning the wanted
// one stays as written; another is replaced where it stands (its key, spacing and trailing
// comment kept). Missing keys are added after the table's last value in the table's own form: a
// line under its `[table]` header, a dotted `table.key` line, or an entry of its inline table. A
// missing table is appended at the end as a `[table]` section. Refused with "[table] must be a
// table" when the document holds something else under that name.
std::expected<std::string, std::string> set_table_keys(std::string_view text, std::string_view table,
                                                       std::span<const KeySetting> values);

// The text with the string `element` added at the end of the array `table.key`, unless the array
// already holds it (then the text is returned as it is). In an array written one element per line
// the new element gets a line of its own, indented as the last one, and the array's choice of a
// trailing comma is kept; in an array written on one line it joins that line. A missing key or
// table is added as in `set_table_keys`, the array written one element per line. Refused with
// "[table] must be a table" or "table.key must be an array" when the document holds something
// else.
std::expected<std::string, std::string> add_string_to_array(std::string_view text, std::string_view table,
                                                            std::string_view key, std::string_view element);

// `text` as a TOML basic string: in double quotes, with `"` and `\` escaped and every control
// character written as an escape. The text must be UTF-8.
std::string toml_basic_string(std::string_view text);

}  // namespace ovix::config
