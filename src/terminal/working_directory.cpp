#include "terminal/working_directory.hpp"

#include <algorithm>
#include <expected>
#include <string_view>

#include "platform/utf8.hpp"
#include "terminal/osc.hpp"

namespace ovix::terminal {

namespace {

using Error = TerminalSequenceError;

bool absolute_text(std::string_view text) {
  return !text.empty() && text.front() == '/' && platform::is_valid_utf8(text);
}

// Everything but printable ASCII, and the characters that would end or change the meaning of a
// URI path. A backslash is an ordinary character of a file name here, so it is encoded too rather
// than read as a separator.
bool needs_escape(unsigned char c) {
  if (c < 0x20 || c >= 0x7F) return true;
  return std::string_view(" \"#%;<>?`{}\\").find(static_cast<char>(c)) != std::string_view::npos;
}

std::expected<std::string, Error> osc7(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (!absolute_text(text)) return std::unexpected(Error{Error::Osc7WorkingDirectory{path}});
  constexpr std::string_view kHex = "0123456789ABCDEF";
  // One leading slash, however many the path has.
  std::string uri = "file:///";
  const std::size_t start = std::min(text.find_first_not_of('/'), text.size());
  for (unsigned char c : std::string_view(text).substr(start)) {
    if (needs_escape(c)) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  if (uri.size() > kMaxWorkingDirectoryBytes)
    return std::unexpected(Error{Error::Osc7WorkingDirectoryLimit{uri.size()}});
  return osc("7;" + uri);
}

// C0 controls, DEL and the C1 controls (U+0080 to U+009F, two bytes C2 80 to C2 9F in UTF-8).
bool has_control(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
  }
  return false;
}

std::expected<std::string, Error> osc9(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (!absolute_text(text) || has_control(text)) return std::unexpected(Error{Error::Osc9WorkingDirectory{path}});
  if (text.size() > kMaxWorkingDirectoryBytes)
    return std::unexpected(Error{Error::Osc9WorkingDirectoryLimit{text.size()}});
  return osc("9;9;" + text);
}

}  // namespace

WorkingDirectorySequences encode_working_directory(const TerminalCapabilities& capabilities,
                                                   const std::filesystem::path& path) {
  WorkingDirectorySequences out;
  if (!capabilities.working_directory) return out;
  for (auto encoded : {osc7(path), osc9(path)}) {
    if (encoded) {
      out.sequences.push_back(std::move(*encoded));
    } else {
      out.omitted.push_back(std::move(encoded.error()));
    }
  }
  return out;
}

}  // namespace ovix::terminal
