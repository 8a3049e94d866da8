#include "git/status/status_parse_error.hpp"

#include <fmt/format.h>

#include "platform/utf8.hpp"

namespace ovix::git::status {

namespace {

// Latin-1 code points that do not print: the C0 and C1 controls, DEL, the no-break space and the
// soft hyphen.
bool prints(unsigned char byte) { return !(byte < 0x20 || (byte >= 0x7f && byte <= 0xa0) || byte == 0xad); }

// A byte shown as a quoted character literal: the byte taken as a code point (0 to 255), in single
// quotes; a quote or backslash gets a backslash; \t \r \n \0 for tab, carriage return, line feed
// and NUL; other characters that do not print as \u{hex}. E.g. 'x', '\'', '\u{1b}', 'é'.
std::string quoted_char(unsigned char byte) {
  std::string out = "'";
  switch (byte) {
    case '\'': out += "\\'"; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    case '\n': out += "\\n"; break;
    case '\0': out += "\\0"; break;
    default:
      if (prints(byte)) {
        platform::append_utf8(out, static_cast<char32_t>(byte));
      } else {
        out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(byte));
      }
  }
  out += '\'';
  return out;
}

}  // namespace

std::string StatusParseError::display() const {
  switch (kind) {
    case Kind::Malformed: return fmt::format("status contains a malformed {} record", record_kind);
    case Kind::MissingOriginalPath: return "status rename record is missing its original path";
    case Kind::UnsupportedRecordType: return "status contains an unsupported record type " + quoted_char(byte);
    case Kind::UnsupportedChangeCode: return "status contains an unsupported change code " + quoted_char(byte);
    case Kind::NonNormalPath: return "status path contains non-normal components";
    case Kind::InvalidMode: return "status mode is invalid";
    case Kind::InvalidObjectId: return "status object ID is invalid";
    case Kind::InvalidSubmodule: return "status submodule field is invalid";
    case Kind::Unterminated: return "status contains an unterminated record";
  }
  return {};
}

}  // namespace ovix::git::status
