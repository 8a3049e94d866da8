#include "git/utf8_text.hpp"

#include <cstdint>

namespace ovix::git {

namespace {

struct Decoded {
  char32_t code_point;
  std::size_t length;  // bytes taken: the sequence, or the maximal invalid prefix (at least 1)
  bool valid;
};

// Decodes the sequence at `pos`; an invalid one reports the longest prefix that could have
// started a valid sequence, so each such prefix becomes one replacement character.
Decoded decode_at(std::string_view bytes, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t need;
  std::uint8_t low = 0x80, high = 0xBF;
  char32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};
  }
  std::size_t taken = 1;
  for (std::size_t k = 0; k < need; ++k) {
    if (pos + taken >= bytes.size()) return {0, taken, false};
    const std::uint8_t b = byte(pos + taken);
    if (b < low || b > high) return {0, taken, false};
    cp = (cp << 6) | (b & 0x3F);
    ++taken;
    low = 0x80;
    high = 0xBF;
  }
  return {cp, taken, true};
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    Decoded d = decode_at(bytes, pos);
    if (!d.valid) return false;
    pos += d.length;
  }
  return true;
}

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    Decoded d = decode_at(bytes, pos);
    if (d.valid) {
      out.append(bytes.substr(pos, d.length));
    } else {
      out += "\xEF\xBF\xBD";
    }
    pos += d.length;
  }
  return out;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    Decoded d = decode_at(text, begin);
    if (!d.valid || !is_unicode_whitespace(d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    Decoded d = decode_at(text, start);
    if (!d.valid || d.length != end - start || !is_unicode_whitespace(d.code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace ovix::git
