#pragma once

// Styled text: a span is text in one style, a line is a row of spans with a style of its own
// that lies under its spans' styles.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tui/style.hpp"

namespace ovix::tui {

struct Span {
  std::string text;
  Style style;
};

struct Line {
  std::vector<Span> spans;
  Style style;  // patched under every span's style

  // A line of one unstyled span.
  static Line raw(std::string text, Style line_style = {});
};

// Display columns of the line's text.
std::size_t line_width(const Line& line);

// `text` split into lines at line feeds (a carriage return before a line feed is dropped, and a
// final line feed adds no empty line), each one unstyled span under `line_style`.
std::vector<Line> text_lines(std::string_view text, Style line_style = {});

}  // namespace ovix::tui
