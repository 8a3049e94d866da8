/*
 * Rewrites bytes one at a time into printable ASCII, so the result can be up to four times as long
 * as the input.
 */
#include "probe_text/escape.hpp"

namespace ovix::probe_text {

std::string escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size());
  // Unsigned, so that bytes from 0x80 up stay positive for the range test and the table index. The
  // two bytes c3 a9 come out as `\xc3\xa9`.
  for (unsigned char c : bytes) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        }
    }
  }
  return out;
}

}  // namespace ovix::probe_text
