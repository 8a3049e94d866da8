/*
 * Builds unstyled lines from plain text and measures lines by adding up the display widths of
 * their spans.
 */
#include "tui/span.hpp"

#include "tui/text.hpp"

namespace ovix::tui {

Line Line::raw(std::string text, Style line_style) {
  Line line;
  line.spans.push_back(Span{std::move(text), Style{}});
  line.style = line_style;
  return line;
}

std::size_t line_width(const Line& line) {
  std::size_t total = 0;
  for (const auto& span : line.spans) total += display_width(span.text);
  return total;
}

std::vector<Line> text_lines(std::string_view text, Style line_style) {
  std::vector<Line> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view row = text.substr(0, nl);
    if (nl != std::string_view::npos && !row.empty() && row.back() == '\r') row.remove_suffix(1);
    lines.push_back(Line::raw(std::string(row), line_style));
    // Must come before the prefix removal: npos + 1 wraps to 0, which would remove nothing and
    // loop forever. "a\r\nb\n" gives "a" and "b".
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace ovix::tui
