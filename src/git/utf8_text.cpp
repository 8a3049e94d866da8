/*
 * Trims and lower-cases text that is expected to be UTF-8. Trimming decodes one code point at a
 * time from either end and returns a view into the caller's bytes, so that storage must outlive
 * the result. The lower-casers return new strings, and the Unicode one falls back to the ASCII
 * one.
 */
#include "git/utf8_text.hpp"

#include <unicase.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/utf8.hpp"

namespace ovix::git {

bool is_unicode_whitespace(char32_t c) {
  // The range ending at 0x200A leaves out the zero-width space 0x200B, which is not White_Space,
  // so trimming keeps it.
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// The white-space code point that starts at `pos` and ends exactly at `end`, if there is one.
bool whitespace_between(std::string_view text, std::size_t pos, std::size_t end) {
  std::size_t next = pos;
  std::optional<char32_t> cp = platform::decode_utf8(text, next);
  return cp && next == end && is_unicode_whitespace(*cp);
}

}  // namespace

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    std::optional<char32_t> cp = platform::decode_utf8(text, next);
    if (!cp || !is_unicode_whitespace(*cp)) break;
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // The search runs in the text after `begin`, so stepping back cannot enter the leading space
    // already cut; adding `begin` makes the result an offset in `text` again.
    const std::size_t start = begin + platform::previous_utf8_boundary(text.substr(begin), end - begin);
    if (!whitespace_between(text, start, end)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string unicode_lowercase(std::string_view text) {
  std::size_t length = 0;
  const auto* source = reinterpret_cast<const std::uint8_t*>(text.data());
  // With no buffer passed in, libunistring allocates the result with malloc, hence the `free`
  // deleter.
  std::unique_ptr<std::uint8_t, decltype(&std::free)> lowered(
      u8_tolower(source, text.size(), nullptr, nullptr, nullptr, &length), &std::free);
  // Only ill-formed text or exhausted memory end here; ASCII folding still lets a search work.
  if (lowered == nullptr) return ascii_lowercase(text);
  return std::string(reinterpret_cast<const char*>(lowered.get()), length);
}

}  // namespace ovix::git
