#include "diff/render/measure.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ovix::diff::render {
namespace {

DiffRow row(std::string text) {
  DiffRow r;
  r.text = std::move(text);
  return r;
}

TEST(Measure, WrappedLineCount) {
  const struct {
    const char* what;
    std::string text;
    std::uint16_t width;
    std::uint64_t lines;
  } cases[] = {
      {"empty text", "", 4, 1},
      {"ten one-column graphemes at width 4", "abcdefghij", 4, 3},
      {"width 0", "abcdefghij", 0, 1},
      {"exactly full", "abcd", 4, 1},
      {"a wide grapheme that does not fit wraps whole", "abc\xE6\xBC\xA2", 4, 2},
      {"a grapheme wider than the line takes a line", "\xE6\xBC\xA2\xE6\xBC\xA2", 1, 2},
      {"a tab at column 0 is four columns", "\tab", 4, 2},
      {"a tab at column 3 is one column", "abc\td", 4, 2},
      {"tab columns continue across lines", "abcdef\tg", 4, 3},
      {"invalid bytes count as one replacement each", "\xff\xff\xff\xff\xff", 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(wrapped_line_count(row(c.text), c.width), c.lines);
  }
}

TEST(Measure, ContentWidthIncludesTheGutter) {
  DiffPresentation presentation;
  EXPECT_EQ(content_width(presentation), 0);
  presentation.rows = std::make_shared<const std::vector<DiffRow>>();
  EXPECT_EQ(content_width(presentation), 0);
  presentation.rows = std::make_shared<const std::vector<DiffRow>>(std::vector<DiffRow>{row("abc"), row("a\tb\xE6\xBC\xA2")});
  EXPECT_EQ(content_width(presentation), 6 + 5);  // one digit: 2 + 4; the tab counts one column
  presentation.largest_line_number = 100;
  EXPECT_EQ(content_width(presentation), 10 + 5);
  presentation.rows =
      std::make_shared<const std::vector<DiffRow>>(std::vector<DiffRow>{row(std::string(70000, 'x'))});
  EXPECT_EQ(content_width(presentation), 65535);
}

}  // namespace
}  // namespace ovix::diff::render
