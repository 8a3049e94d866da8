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

}  // namespace ovix::platform
