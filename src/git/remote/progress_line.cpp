/*
 * Turns one line of Git's progress text into a phase with a percent, counts or both. The line is
 * made valid UTF-8 and trimmed, then split at its first colon. The text after the colon is
 * searched separately for a percent and for counts, so one can be missing without losing the
 * other. The helpers answer nullopt for text they cannot read instead of raising an error.
 */
#include "git/remote/progress_line.hpp"

#include <cstdint>
#include <string>

#include "git/utf8_text.hpp"
#include "platform/utf8.hpp"

namespace ovix::git::remote {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits with an optional "+", within 64 bits.
std::optional<std::uint64_t> parse_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, so the next step cannot wrap. With digit 5 the bound is
    // 1844674407370955161, and that value still gives exactly UINT64_MAX; one more is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::uint8_t> parse_percent(std::string_view rest) {
  const std::size_t sign = rest.find('%');
  if (sign == std::string_view::npos) return std::nullopt;
  // Walks back from the sign over the digits that touch it: for "45% (450/1000)" it moves from 2
  // to 0 and reads 45.
  std::size_t start = sign;
  while (start > 0 && is_digit(rest[start - 1])) --start;
  if (start == sign) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : rest.substr(start, sign - start)) {
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 100) return std::nullopt;  // also keeps a long run of digits from overflowing
  }
  return static_cast<std::uint8_t>(value);
}

struct Counts {
  std::uint64_t current = 0;
  std::uint64_t total = 0;
};

std::optional<Counts> parse_counts(std::string_view rest) {
  const std::size_t open = rest.find('(');
  const std::size_t close = rest.find(')');
  // A ")" ahead of the "(" is refused, since the length computed below would otherwise wrap
  // around.
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  const std::string_view inside = rest.substr(open + 1, close - open - 1);
  const std::size_t slash = inside.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto current = parse_count(trim_unicode_whitespace(inside.substr(0, slash)));
  const auto total = parse_count(trim_unicode_whitespace(inside.substr(slash + 1)));
  if (!current || !total) return std::nullopt;
  return Counts{*current, *total};
}

// `text` (valid UTF-8) cut after its first `limit` scalar values.
std::string_view first_scalars(std::string_view text, std::size_t limit) {
  std::size_t pos = 0;
  for (std::size_t n = 0; n < limit && pos < text.size(); ++n) platform::decode_utf8(text, pos);
  return text.substr(0, pos);
}

}  // namespace

std::optional<GitProgress> parse_progress_line(std::string_view line) {
  // The views below point into this string, so it has to stay alive until the phase is copied out.
  const std::string decoded = platform::lossy_utf8(line);
  std::string_view text = trim_unicode_whitespace(decoded);
  constexpr std::string_view kRemotePrefix = "remote: ";
  if (text.size() > 7 && text.starts_with(kRemotePrefix)) text.remove_prefix(kRemotePrefix.size());
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view phase = trim_unicode_whitespace(text.substr(0, colon));
  if (phase.empty()) return std::nullopt;
  const std::string_view rest = trim_unicode_whitespace(text.substr(colon + 1));

  GitProgress progress;
  progress.percent = parse_percent(rest);
  if (const auto counts = parse_counts(rest)) {
    progress.current = counts->current;
    progress.total = counts->total;
  }
  // Ordinary messages that contain a colon, such as "fatal: bad object", are dropped here because
  // they carry neither figure.
  if (!progress.percent && !progress.current) return std::nullopt;
  progress.phase = first_scalars(phase, kMaxPhaseLength);
  return progress;
}

}  // namespace ovix::git::remote
