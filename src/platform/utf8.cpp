/*
 * Decodes, checks and repairs UTF-8 around a single-step decoder, whose three-way status
 * decode_utf8 reduces to a value or nothing while it advances a position. lossy_utf8 loops over
 * that, while is_valid_utf8 calls the decoder directly between ASCII runs. Boundary stepping and
 * counting look at byte shapes alone.
 */
#include "platform/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ovix::platform {

Utf8Prefix decode_utf8_prefix(std::string_view bytes) {
  using Status = Utf8Prefix::Status;
  if (bytes.empty()) return {Status::Incomplete, 0, 0};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {Status::Valid, 1, lead};

  std::size_t length = 0;
  char32_t value = 0;
  // The allowed range of the second byte excludes overlong forms, surrogates and values past
  // U+10FFFF; later bytes are plain continuation bytes.
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0f;
    // After 0xe0, a second byte below 0xa0 would give a value under 0x800, which fits in two
    // bytes; after 0xed, one above 0x9f would reach the surrogates at U+D800.
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return {Status::Invalid, 1, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Status::Incomplete, 0, 0};
    const unsigned char next = byte(i);
    // Here i counts the good bytes before the bad one, which is not skipped: E2 82 41 gives length
    // 2, so 41 is decoded next.
    if (next < low || next > high) return {Status::Invalid, i, 0};
    low = 0x80;
    high = 0xbf;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = (value << 6) | (next & 0x3f);
  }
  return {Status::Valid, length, value};
}

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) {
  // A pos equal to the size yields nothing and stays there; substr throws for one beyond it.
  const Utf8Prefix prefix = decode_utf8_prefix(text.substr(pos));
  switch (prefix.status) {
    case Utf8Prefix::Status::Valid: pos += prefix.length; return prefix.value;
    case Utf8Prefix::Status::Invalid: pos += prefix.length; return std::nullopt;
    case Utf8Prefix::Status::Incomplete: break;
  }
  // The text ends inside the sequence: all that is left is its valid prefix.
  pos = text.size();
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  // Exact for well-formed input; a single bad byte becomes the three of U+FFFD, so the string may
  // still grow.
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (decode_utf8(bytes, pos)) {
      out.append(bytes.substr(start, pos - start));
    } else {
      append_utf8(out, U'\uFFFD');
    }
  }
  return out;
}

std::size_t ascii_prefix_length(std::string_view bytes) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t pos = 0;
  for (std::uint64_t word = 0; pos + sizeof word <= bytes.size(); pos += sizeof word) {
    std::memcpy(&word, bytes.data() + pos, sizeof word);
    // Some byte of this word is not ASCII; the byte loop below finds which, and also covers a tail
    // shorter than eight bytes.
    if ((word & kHighBits) != 0) break;
  }
  while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
  return pos;
}

std::size_t previous_utf8_boundary(std::string_view text, std::size_t pos) {
  if (pos == 0) return 0;
  // With the bytes 61 C3 A9 and pos 3, this starts at 2, steps over A9 and stops at 1.
  std::size_t start = pos - 1;
  while (start > 0 && is_utf8_continuation(text[start])) --start;
  return start;
}

std::size_t utf8_character_count(std::string_view text) {
  return static_cast<std::size_t>(std::ranges::count_if(text, [](char byte) { return !is_utf8_continuation(byte); }));
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // The cell buffer checks every short symbol it stores: go to the decoder at once for a
    // character that is not ASCII, and skip a word at a time only through ASCII runs.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      pos += ascii_prefix_length(bytes.substr(pos));
      continue;
    }
    const Utf8Prefix prefix = decode_utf8_prefix(bytes.substr(pos));
    // Incomplete fails too, since a whole text has no more bytes to come.
    if (prefix.status != Utf8Prefix::Status::Valid) return false;
    pos += prefix.length;
  }
  return true;
}

}  // namespace ovix::platform
