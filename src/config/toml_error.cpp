#include "config/toml_error.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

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

// Blanks up to `column`, keeping tabs so the caret lines up under tab-indented text; then one
// caret per code point of the span on this line, at least one.
std::string caret_line(std::string_view line, const TextSpan& span) {
  std::string out;
  std::size_t pos = 0;
  std::uint32_t column = 1;
  for (; column < span.begin.column; ++column) {
    if (pos < line.size()) {
      out += line[pos] == '\t' ? '\t' : ' ';
      (void)decode_utf8(line, pos);
    } else {
      out += ' ';
    }
  }
  std::uint32_t width = 1;
  if (span.end.line == span.begin.line && span.end.column > span.begin.column) {
    width = span.end.column - span.begin.column;
  } else if (span.end.line > span.begin.line) {
    std::uint32_t rest = 0;
    while (pos < line.size()) {
      (void)decode_utf8(line, pos);
      ++rest;
    }
    width = std::max<std::uint32_t>(rest, 1);
  }
  out.append(width, '^');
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
