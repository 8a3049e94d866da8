#pragma once

// The one-line notation in which actions and effects are written for the probe, the tests and the
// log: `Name` or `Name(arg, ...)`; texts and paths in double quotes with `\"`, `\\`, `\t`, `\n`
// and `\xNN` escapes; characters in single quotes or as a code point (`0x85`); everything else a
// bare word (numbers, enumeration values, `stash@{0}`), or a nested `word(arg, ...)`.
//
// Writing keeps every line one line and every byte recoverable: control bytes, C1 controls, line
// and paragraph separators and bytes that are not UTF-8 are escaped byte by byte.
// The table of escaping policies, and which to use where, is in platform/quoted_text.hpp.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "git/repo_path.hpp"
#include "git/repository/discovery.hpp"

namespace ovix::app::syntax {

// The bytes in double quotes, escaped as above.
std::string quote_text(std::string_view bytes);
inline std::string quote_path(const std::filesystem::path& path) { return quote_text(std::string_view(path.native())); }
inline std::string quote_path(const git::RepoPath& path) { return quote_text(path.native()); }

// HEAD as `branch:"main"@ID`, `unborn:"main"` or `detached:ID`.
std::string head_text(const git::repository::HeadState& head);

// A printable character in single quotes; any other value (a control, a quote or backslash, a
// surrogate, a value past the Unicode range) as its code point in hexadecimal: 0x85.
std::string character(std::uint32_t code);

// One parsed element of a line.
struct Value {
  enum class Kind : std::uint8_t { Word, Text, Character, Call };
  Kind kind = Kind::Word;
  std::string text;             // Word and Call: the word; Text: the unescaped bytes
  std::uint32_t code = 0;       // Character
  std::vector<Value> args;      // Call
  bool has_parentheses = false; // Call written with its parentheses, even when empty
};

// The whole line as one element; blanks around elements are ignored. The error says what was
// expected where.
std::expected<Value, std::string> parse_line(std::string_view line);

}  // namespace ovix::app::syntax
