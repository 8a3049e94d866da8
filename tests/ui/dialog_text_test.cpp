/*
 * Feeds raw strings to the dialog text functions and compares what a user would read: one table
 * drives escape_dialog_text on single strings, another sends multi-line output through
 * dialog_text_lines, and a path list goes through dialog_path_lines, with a two-blank indent
 * expected on the lines of both.
 */
#include "ui/dialog_text.hpp"

#include <gtest/gtest.h>

namespace ovix::ui {
namespace {

std::vector<std::string> texts(const std::vector<tui::Line>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) {
    std::string text;
    // Spans are joined first, so the expected text does not depend on how a line is cut into
    // styled pieces.
    for (const auto& span : line.spans) text += span.text;
    out.push_back(text);
  }
  return out;
}

TEST(DialogText, EscapesEverythingOutsidePrintableAscii) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\tb", "a\\tb"},
      {"\r\n", "\\r\\n"},
      {"back\\slash 'q' \"d\"", "back\\\\slash \\'q\\' \\\"d\\\""},
      {"\u00e4.txt", "\\u{e4}.txt"},
      {"\x1b[31m", "\\u{1b}[31m"},
      {"\x7f\u0085", "\\u{7f}\\u{85}"},
      {"\U0001F680", "\\u{1f680}"},
      {"bad\xff", "bad\\u{fffd}"},
      {"plain ~ text", "plain ~ text"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escape_dialog_text(in), out) << in;
}

TEST(DialogText, SplitsStandardErrorAtLineBreaks) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"first line\r\nsecond line\n", {"  first line", "  second line"}},
      {"no end", {"  no end"}},
      {"a\n\nb", {"  a", "  ", "  b"}},
      {"lone\rcr\n", {"  lone\\rcr"}},
      {"", {}},
      // The line and paragraph separators break the line as a line feed does.
      {"hook:\u2028second\u2029third\r\u2028", {"  hook:", "  second", "  third\\r"}},
  };
  for (const auto& [in, out] : cases) {
    std::vector<tui::Line> lines;
    dialog_text_lines(lines, in);
    EXPECT_EQ(texts(lines), out) << in;
  }
  std::vector<tui::Line> paths;
  dialog_path_lines(paths, {"a\tb", "\u00e4.txt", "caf\xe9.txt", "caf\xe8.txt"});
  EXPECT_EQ(texts(paths), (std::vector<std::string>{"  a\\tb", "  \\u{e4}.txt", "  caf\\xe9.txt", "  caf\\xe8.txt"}));
}

}  // namespace
}  // namespace ovix::ui
