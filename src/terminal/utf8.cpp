/*
 * Decodes one UTF-8 character from the front of a buffer, taking the length from the lead byte and
 * folding in six bits per continuation byte.
 */
#include "terminal/utf8.hpp"

#include <algorithm>
#include <cstdint>

namespace ovix::terminal {

Utf8Char decode_utf8(std::string_view bytes) {
  using S = Utf8Char::Status;
  if (bytes.empty()) return {S::Incomplete, 0, 0};
  auto b = static_cast<uint8_t>(bytes[0]);
  size_t len = 0;
  uint32_t cp = 0;
  if (b < 0x80) {
    return {S::Ok, 1, b};
  } else if (b >= 0xC2 && b <= 0xDF) {
    // C0 and C1 fall through to Invalid, as they could only start overlong forms.
    len = 2;
    cp = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07u;
  } else {
    return {S::Invalid, 1, 0};
  }
  // Bytes already present are checked before Incomplete is reported, so E2 41 is Invalid without
  // waiting for a third byte.
  size_t have = std::min(len, bytes.size());
  for (size_t k = 1; k < have; ++k) {
    auto c = static_cast<uint8_t>(bytes[k]);
    if ((c & 0xC0) != 0x80) return {S::Invalid, 1, 0};
    cp = (cp << 6) | (c & 0x3Fu);
  }
  if (have < len) return {S::Incomplete, 0, 0};
  bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {S::Invalid, 1, 0};
  return {S::Ok, len, static_cast<char32_t>(cp)};
}

}  // namespace ovix::terminal
