/*
 * Reads numbers, ids and modes out of patch header lines. The number parsers share parse_unsigned
 * and differ in base, limit and how they report failure. parse_hunk_header cuts out the two ranges
 * and hands each to parse_range, passing on the first error, while parse_index_line writes what it
 * can read into the DiffFile and reports nothing.
 */
#include "git/diff/patch_fields.hpp"

#include <limits>
#include <utility>

#include "platform/utf8.hpp"

namespace ovix::git::diff {

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// "5" or "5,3" after the sign of a hunk range.
std::expected<std::pair<std::uint32_t, std::uint32_t>, PatchParseError> parse_range(std::string_view text) {
  std::string_view count_text;
  // Keeps "5" apart from "5,": the first gets the count 1, the second has an empty count and is
  // refused.
  bool has_count = false;
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    count_text = text.substr(comma + 1);
    text = text.substr(0, comma);
    has_count = true;
  }
  auto start = parse_hunk_number(text);
  if (!start) return std::unexpected(start.error());
  std::uint32_t count = 1;
  if (has_count) {
    auto parsed = parse_hunk_number(count_text);
    if (!parsed) return std::unexpected(parsed.error());
    count = *parsed;
  }
  return std::pair{*start, count};
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned(std::string_view text, unsigned base, std::uint64_t max) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c >= static_cast<char>('0' + base)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, so the value cannot wrap. With base 10 and max 255, "256" reaches
    // value 25 and digit 6; (255 - 6) / 10 is 24, so it is refused, while "255" gives 25 and
    // passes.
    if (value > (max - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

std::optional<std::uint32_t> parse_octal_mode(std::string_view text) {
  auto value = parse_unsigned(text, 8, kMax32);
  if (!value) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

std::expected<std::uint32_t, PatchParseError> parse_hunk_number(std::string_view text) {
  auto value = parse_unsigned(text, 10, kMax32);
  if (!value) return std::unexpected(PatchParseError::MalformedHunkHeader);
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint8_t> parse_similarity(std::string_view text) {
  // Removes a single sign, so "87%%" still holds one and is refused.
  if (text.ends_with('%')) text.remove_suffix(1);
  auto value = parse_unsigned(text, 10, std::numeric_limits<std::uint8_t>::max());
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

void parse_index_line(std::string_view rest, DiffFile& file) {
  std::string_view ids = rest;
  std::optional<std::string_view> mode;
  if (const std::size_t space = rest.find(' '); space != std::string_view::npos) {
    ids = rest.substr(0, space);
    std::string_view after = rest.substr(space + 1);
    // Takes the word up to the next space, or the whole remainder when there is none.
    mode = after.substr(0, after.find(' '));
  }
  if (ids.size() >= 2) {
    if (const std::size_t dots = ids.find(".."); dots != std::string_view::npos) {
      auto id = [](std::string_view text) -> std::optional<std::string> {
        if (!platform::is_valid_utf8(text)) return std::nullopt;
        return std::string(text);
      };
      // Each id is judged alone: one that is not UTF-8 is left unset without affecting the other.
      file.old_id = id(ids.substr(0, dots));
      file.new_id = id(ids.substr(dots + 2));
    }
  }
  // Modes set earlier take precedence. Even one is enough to skip this, so a file with a mode on
  // one side only does not gain one on the other.
  if (mode && !file.old_mode && !file.new_mode) {
    if (auto parsed = parse_octal_mode(*mode)) {
      file.old_mode = parsed;
      file.new_mode = parsed;
    }
  }
}

std::expected<HunkRanges, PatchParseError> parse_hunk_header(std::string_view line) {
  constexpr auto malformed = PatchParseError::MalformedHunkHeader;
  if (line.size() < 4) return std::unexpected(malformed);
  // Starting at 2 skips the opening pair; the first "@@" after it closes the ranges, so a heading
  // that contains "@@" does no harm.
  const std::size_t close = line.find("@@", 2);
  if (close == std::string_view::npos) return std::unexpected(malformed);
  std::string_view inner = line.substr(2, close - 2);
  std::string_view pieces[2];
  std::size_t found = 0;
  std::size_t pos = 0;
  // "@@ -5,3 +7 @@ f" leaves " -5,3 +7 ", whose pieces "-5,3" and "+7" give old 5,3 and new 7,1.
  // Repeated spaces are skipped, and anything after the second piece is ignored.
  while (found < 2 && pos < inner.size()) {
    if (inner[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::size_t end = std::min(inner.find(' ', pos), inner.size());
    pieces[found++] = inner.substr(pos, end - pos);
    pos = end;
  }
  if (found < 2 || !pieces[0].starts_with('-') || !pieces[1].starts_with('+')) return std::unexpected(malformed);
  auto old_range = parse_range(pieces[0].substr(1));
  if (!old_range) return std::unexpected(old_range.error());
  auto new_range = parse_range(pieces[1].substr(1));
  if (!new_range) return std::unexpected(new_range.error());
  return HunkRanges{old_range->first, old_range->second, new_range->first, new_range->second};
}

}  // namespace ovix::git::diff
