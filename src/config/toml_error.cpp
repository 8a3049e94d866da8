#include "config/toml_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include <uniwidth.h>

#include "platform/utf8.hpp"

namespace ovix::config {

using platform::append_utf8;
using platform::decode_utf8;
using platform::lossy_utf8;

namespace {

// Line `number` (from 1) of the text, without its line ending; empty past the end.
std::string_view source_line(std::string_view text, std::uint32_t number) {
  std::size_t start = 0;
  for (std::uint32_t line = 1; line < number; ++line) {
    const auto next = text.find('\n', start);
    if (next == std::string_view::npos) return {};
    start = next + 1;
  }
  auto line = text.substr(start, text.find('\n', start) - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Terminal cells a character of the source line takes, so the caret sits under it whatever
// the script: wide characters take two, combining marks none; a control character (which the
// reader refuses anyway) is given one.
std::uint32_t cells(char32_t cp) {
  const int width = uc_width(cp, "UTF-8");
  return width < 0 ? 1u : static_cast<std::uint32_t>(width);
}

// Blanks up to `column`, keeping tabs so the caret lines up under tab-indented text; then
// carets across the cells of the span on this line, at least one.
std::string caret_line(std::string_view line, const TextSpan& span) {
  std::string out;
  std::size_t pos = 0;
  std::uint32_t column = 1;
  for (; column < span.begin.column; ++column) {
    if (pos < line.size()) {
      if (line[pos] == '\t') {
        out += '\t';
        ++pos;
      } else {
        out.append(cells(decode_utf8(line, pos).value_or(U'\uFFFD')), ' ');
      }
    } else {
      out += ' ';
    }
  }
  // A span that runs past this line is marked to the line's end.
  const bool to_end = span.end.line > span.begin.line;
  const std::uint32_t last = span.end.line == span.begin.line ? span.end.column : column;
  std::uint32_t width = 0;
  for (; pos < line.size() && (to_end || column < last); ++column) {
    width += cells(decode_utf8(line, pos).value_or(U'\uFFFD'));
  }
  out.append(std::max<std::uint32_t>(width, 1), '^');
  return out;
}

}  // namespace

std::string TomlError::display() const {
  if (!span) return message;
  const auto line = source_line(source, span->begin.line);
  return fmt::format("line {}, column {}:\n  {}\n  {}\n{}", span->begin.line, span->begin.column, line,
                     caret_line(line, *span), message);
}

}  // namespace ovix::config
