#pragma once

// The one error of reading a configuration text: TOML syntax refused by the reader, or a value
// refused by the configuration schema.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovix::config {

// A place in the text; line and column count from 1, the column in code points.
struct TextPosition {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// The offending text: from `begin` up to, not including, `end`.
struct TextSpan {
  TextPosition begin;
  TextPosition end;
  friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct TomlError {
  std::string message;
  std::optional<TextSpan> span;
  // The table keys that led to the offending value, outermost first; an array element adds its
  // index in decimal, an element of a record written as an array its field's key.
  std::vector<std::string> keys;
  std::string source;  // the whole text that was read

  // The report users see: "line L, column C:", the source line indented by two blanks, carets
  // under the offending span, then the message. Without a span, the message alone.
  std::string display() const;
};

}  // namespace ovix::config
