#pragma once

// The fields of patch header lines. Numbers that decide which lines a hunk covers are strict (a
// malformed hunk header fails the parse); modes, ids and similarity are only shown, so an
// unreadable one is just left unset.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "git/diff/exact_diff.hpp"
#include "git/diff/patch_parse_error.hpp"

namespace ovix::git::diff {

// At most one leading "+", then one or more digits of `base` (at most 10) whose value is at most
// `max`. The digits are ASCII, so any other byte, a UTF-8 one included, is refused.
std::optional<std::uint64_t> parse_unsigned(std::string_view text, unsigned base, std::uint64_t max);

// Valid UTF-8, at most one leading "+", then one or more digits 0-7 whose value fits in 32 bits;
// anything else (a trailing space or carriage return included) gives none.
std::optional<std::uint32_t> parse_octal_mode(std::string_view text);

// An optional "+", then one or more decimal digits whose value fits in 32 bits.
std::expected<std::uint32_t, PatchParseError> parse_hunk_number(std::string_view text);

// "87%" as 87; none for anything that is not a decimal of at most 255 with one optional "%".
std::optional<std::uint8_t> parse_similarity(std::string_view text);

// The rest of an "index " line ("abc..def 100644"): both ids when the first word holds "..", and
// both modes from the second word when neither mode is set yet.
void parse_index_line(std::string_view rest, DiffFile& file);

struct HunkRanges {
  std::uint32_t old_start = 0;
  std::uint32_t old_count = 1;
  std::uint32_t new_start = 0;
  std::uint32_t new_count = 1;

  friend bool operator==(const HunkRanges&, const HunkRanges&) = default;
};

// The ranges of a whole "@@ -a,b +c,d @@ heading" line: the closing "@@" found from byte 2 on,
// the pieces between split at spaces, "-" and "+" first, a missing count 1.
std::expected<HunkRanges, PatchParseError> parse_hunk_header(std::string_view line);

}  // namespace ovix::git::diff
