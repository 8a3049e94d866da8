#pragma once

#include <cstddef>
#include <string_view>

namespace ovix::terminal {

// The first UTF-8 encoded scalar value of `bytes`: its value and length, or a verdict that the
// bytes so far could still become one (Incomplete) or never can (Invalid: overlong forms,
// surrogates, values above U+10FFFF, stray continuation bytes).
struct Utf8Char {
  enum class Status { Ok, Incomplete, Invalid };
  Status status = Status::Invalid;
  size_t length = 0;
  char32_t value = 0;
};

Utf8Char decode_utf8(std::string_view bytes);

}  // namespace ovix::terminal
