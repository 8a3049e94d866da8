/*
 * Rewrites text one code point at a time, copying what may be shown and escaping the rest. Both
 * loops rely on decode_utf8 to move the position forward, also when it fails. They part on bad
 * bytes: one puts a replacement character there, the other keeps each byte's value.
 */
#include "platform/quoted_text.hpp"

#include <fmt/format.h>
#include <unictype.h>

#include <cstdint>

#include "platform/utf8.hpp"

namespace ovix::platform {

namespace {

bool prints(char32_t cp, bool first) {
  // Built on the first call, so a single lookup then tests all six categories.
  static const uc_general_category_t hidden = uc_general_category_or(
      uc_general_category_or(uc_general_category_or(UC_CATEGORY_Cc, UC_CATEGORY_Cf),
                             uc_general_category_or(UC_CATEGORY_Cs, UC_CATEGORY_Cn)),
      uc_general_category_or(UC_CATEGORY_Zl, UC_CATEGORY_Zp));
  if (uc_is_general_category(cp, hidden)) return false;
  return !(first && uc_is_property_grapheme_extend(cp));
}

}  // namespace

std::string quoted_text(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  std::size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    const auto cp = decode_utf8(text, pos).value_or(U'\uFFFD');
    switch (cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (prints(cp, first)) {
          append_utf8(out, cp);
        } else {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
        }
    }
    first = false;
  }
  out += '"';
  return out;
}

std::string escaped_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    const auto cp = decode_utf8(bytes, pos);
    if (!cp) {
      // The failed decode has moved pos past the bad bytes, so a lone 0xE9 gives \xe9. The cast
      // keeps a signed char from turning negative.
      for (std::size_t i = start; i < pos; ++i) out += fmt::format("\\x{:02x}", static_cast<std::uint8_t>(bytes[i]));
      continue;
    }
    switch (*cp) {
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\\': out += "\\\\"; break;
      case U'\'': out += "\\'"; break;
      case U'"': out += "\\\""; break;
      default:
        if (*cp >= 0x20 && *cp <= 0x7E) {
          out += static_cast<char>(*cp);
        } else {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(*cp));
        }
    }
  }
  return out;
}

std::string shown_bytes(std::string_view bytes) {
  return is_valid_utf8(bytes) ? std::string(bytes) : escaped_text(bytes);
}

}  // namespace ovix::platform
