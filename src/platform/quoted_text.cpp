#include "platform/quoted_text.hpp"

#include <fmt/format.h>
#include <unictype.h>

#include <cstdint>

#include "platform/utf8.hpp"

namespace ovix::platform {

namespace {

bool prints(char32_t cp, bool first) {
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

}  // namespace ovix::platform
