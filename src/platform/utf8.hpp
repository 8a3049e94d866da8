#pragma once

// UTF-8 decoding and encoding: one decoder for bytes that arrive in pieces (terminal input) and
// for whole texts read from files, Git and the environment.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovix::platform {

// The first scalar value of some bytes, as a stream sees it.
struct Utf8Prefix {
  enum class Status : std::uint8_t {
    Valid,       // `length` bytes encode `value`
    Incomplete,  // the bytes so far begin a valid form: more may complete it (`length` 0)
    Invalid,     // no continuation can make them valid: skip `length` bytes (at least one)
  };
  Status status = Status::Incomplete;
  std::size_t length = 0;
  char32_t value = 0;
  friend bool operator==(const Utf8Prefix&, const Utf8Prefix&) = default;
};

// Decodes the start of `bytes`. An invalid start is skipped by its maximal valid prefix (overlong
// forms, surrogates and values past U+10FFFF are refused at the first byte that rules them out),
// so a caller that substitutes one U+FFFD per skip follows the usual replacement practice.
// Empty bytes are Incomplete.
Utf8Prefix decode_utf8_prefix(std::string_view bytes);

// Decodes the code point starting at `pos` of a whole text and moves `pos` past it. An ill-formed
// sequence, a cut-off one at the end included, gives nothing and moves `pos` past its maximal
// valid prefix (at least one byte).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

// The bytes with every ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

// The number of bytes before the first one that is not ASCII (the whole length when all are).
std::size_t ascii_prefix_length(std::string_view bytes);

// The length of the line or paragraph separator (U+2028, U+2029) that starts at `pos`, or 0: the
// line breaks of Unicode text, which split it where a line feed would.
constexpr std::size_t unicode_line_break_length(std::string_view text, std::size_t pos) {
  return text.substr(pos, 3) == "\u2028" || text.substr(pos, 3) == "\u2029" ? 3 : 0;
}

// Character boundaries by byte shape alone, for cutting, stepping back and counting without
// decoding: a continuation byte (10xxxxxx) never starts a character, every other byte does. On
// ill-formed text each stray lead byte therefore counts as a character of its own.
constexpr bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether `pos` (at most the size) falls between two characters: at either end, or before a byte
// that starts one.
constexpr bool is_utf8_boundary(std::string_view text, std::size_t pos) {
  return pos >= text.size() || !is_utf8_continuation(text[pos]);
}

// Where the character that ends at `pos` starts: `pos` stepped back over continuation bytes to
// the byte that starts it, never before 0. `pos` 0 stays 0.
std::size_t previous_utf8_boundary(std::string_view text, std::size_t pos);

// The number of bytes that start a character.
std::size_t utf8_character_count(std::string_view text);

}  // namespace ovix::platform
