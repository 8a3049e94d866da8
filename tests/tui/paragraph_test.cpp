/*
 * Draws paragraphs into cell buffers and checks the wrapped, aligned, scrolled and styled result,
 * then checks the splitting of text into lines that most of these tests start from. Text goes
 * through text_lines into Paragraph::lines, and draw renders it and returns the rows. Rows come
 * back at full width, so expected rows need their trailing blanks, which pad adds.
 */
#include "tui/paragraph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/styles.hpp"
#include "support/virtual_screen.hpp"

namespace ovix::tui {
namespace {

using test::buffer_rows;

// A new buffer for each call lets a test change the same paragraph and draw it again with nothing
// left from the previous drawing.
std::vector<std::string> draw(const Paragraph& p, uint16_t width, uint16_t height) {
  Buffer buf(Rect{0, 0, width, height});
  p.render(buf.area(), buf);
  return buffer_rows(buf);
}

// The padding is counted in display columns, not bytes: "日本" has six bytes but four columns, so
// width 5 adds one blank. The text must not be wider than the width, because the subtraction is
// unsigned.
std::string pad(std::string s, std::size_t width) {
  s.append(width - display_width(s), ' ');
  return s;
}

TEST(Paragraph, WrapsAtWords) {
  Paragraph p;
  p.lines = text_lines("Terminal is small; Tab cycles routes and Esc returns.");
  p.wrap = Wrap{.trim = true};
  // The first row holds 29 columns; a blank and "routes" would make 36.
  EXPECT_EQ(draw(p, 30, 3), (std::vector<std::string>{pad("Terminal is small; Tab cycles", 30),
                                                      pad("routes and Esc returns.", 30), pad("", 30)}));
}

TEST(Paragraph, WrapCases) {
  struct Case {
    const char* text;
    uint16_t width;
    bool trim;
    std::vector<std::string> rows;
  } cases[] = {
      // A line's own indentation stays without trimming; blanks at a break are dropped either way.
      {"  path name here", 10, false, {"  path", "name here"}},
      {"  path name here", 10, true, {"path name", "here"}},
      // Words wider than the area break between clusters.
      {"abcdefghij", 4, false, {"abcd", "efgh", "ij"}},
      {"ab abcdefgh", 4, true, {"ab", "abcd", "efgh"}},
      {"日本語です", 5, false, {"日本", "語で", "す"}},
      {"e\u0301e\u0301e\u0301", 2, false, {"e\u0301e\u0301", "e\u0301"}},
      // Empty and blank lines still take a row.
      {"a\n\nb", 5, true, {"a", "", "b"}},
      {"   \nx", 2, false, {"  ", "x"}},
      {"   \nx", 2, true, {"", "x"}},
      // A cluster wider than the area is never drawn, and wrapping still ends.
      {"日x", 1, false, {"", "x"}},
  };
  for (const auto& c : cases) {
    Paragraph p;
    p.lines = text_lines(c.text);
    p.wrap = Wrap{.trim = c.trim};
    std::vector<std::string> want;
    for (const auto& r : c.rows) want.push_back(pad(r, c.width));
    // One blank row more than expected is drawn, so a wrap that produced an extra row would show
    // up.
    want.resize(c.rows.size() + 1, pad("", c.width));
    EXPECT_EQ(draw(p, c.width, static_cast<uint16_t>(c.rows.size() + 1)), want) << c.text << " trim " << c.trim;
  }
}

TEST(Paragraph, CentresLines) {
  Paragraph p;
  p.lines = text_lines("? Help");
  p.alignment = Alignment::Center;
  EXPECT_EQ(draw(p, 8, 1), (std::vector<std::string>{" ? Help "}));
  p.lines = text_lines("abc\n日本語\nlonger than area");
  p.wrap = Wrap{};
  // Five spare columns around "abc" split into two on the left and three on the right. Each
  // wrapped row is centred by itself, and the last word falls below the four rows.
  EXPECT_EQ(draw(p, 8, 4), (std::vector<std::string>{"  abc   ", " 日本語 ", " longer ", "  than  "}));
}

TEST(Paragraph, UnwrappedLinesAreCutAndScrolledAtClusterBoundaries) {
  Paragraph p;
  p.lines = text_lines("ab日c\n日本語x\n\tx\x1b");
  // 日 needs columns 2 and 3 of a three-column area, so it is left out, and so is the "c" after it,
  // which would otherwise move into its place.
  EXPECT_EQ(draw(p, 3, 3), (std::vector<std::string>{"ab ", "日 ", " x\uFFFD"}));
  // Scrolled by a column: the hidden half of 日 leaves its other column blank, nothing shifts.
  p.scroll_x = 1;
  p.scroll_y = 1;
  EXPECT_EQ(draw(p, 5, 3), (std::vector<std::string>{" 本語", "x\uFFFD   ", "     "}));
}

TEST(Paragraph, ScrollsWrappedRows) {
  Paragraph p;
  p.lines = text_lines("one two three\nfour");
  p.wrap = Wrap{};
  // The offset counts rows after wrapping: "one" and "two" are skipped, though both come from the
  // first line.
  p.scroll_y = 2;
  EXPECT_EQ(draw(p, 5, 2), (std::vector<std::string>{"three", "four "}));
}

// Styles apply from the outside in: the paragraph's, the line's, then the span's. The second span
// replaces the line's colour but keeps its Bold and the paragraph's background, since it sets
// neither.
TEST(Paragraph, StylesLayerParagraphLineAndSpan) {
  Line line;
  line.style = test::fg(Color::basic(2)).patch(test::adds(Modifier::Bold));
  line.spans.push_back(Span{"a", Style{}});
  line.spans.push_back(Span{"b", test::fg(Color::basic(3))});
  Paragraph p;
  p.lines.push_back(line);
  p.style = test::bg(Color::indexed(236));
  Buffer buf(Rect{0, 0, 4, 2});
  p.render(Rect{1, 0, 3, 2}, buf);
  EXPECT_EQ(buf.cell(0, 0)->bg, Color{});  // outside the area
  EXPECT_EQ(buf.cell(1, 0)->fg, Color::basic(2));
  EXPECT_EQ(buf.cell(2, 0)->fg, Color::basic(3));
  EXPECT_EQ(buf.cell(2, 0)->modifier, Modifier::Bold);
  EXPECT_EQ(buf.cell(2, 0)->bg, Color::indexed(236));
  // The line style covers its text only; the paragraph style the whole area.
  EXPECT_EQ(buf.cell(3, 0)->fg, Color{});
  EXPECT_EQ(buf.cell(3, 1)->bg, Color::indexed(236));
}

}  // namespace
}  // namespace ovix::tui

namespace ovix::tui {
namespace {

TEST(TextLines, SplitsAtLineFeedsLikeTheScreensExpect) {
  // Returns the text of each line and checks on the way that a line has exactly one span, which
  // reading spans[0] relies on.
  auto texts = [](std::string_view in) {
    std::vector<std::string> out;
    for (const auto& line : text_lines(in)) {
      EXPECT_EQ(line.spans.size(), 1u);
      out.push_back(line.spans[0].text);
    }
    return out;
  };
  EXPECT_EQ(texts("Diff unavailable\nreason"), (std::vector<std::string>{"Diff unavailable", "reason"}));
  // A carriage return before the line feed goes with it, and a final line feed adds no empty line.
  EXPECT_EQ(texts("a\r\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(texts("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(texts("lone\rcr"), (std::vector<std::string>{"lone\rcr"}));  // drawn as U+FFFD later
  EXPECT_TRUE(texts("").empty());
  // Four columns for 日本, one for the blank and one for the "e" with its combining mark.
  EXPECT_EQ(line_width(Line{{Span{"日本", Style{}}, Span{" e\u0301", Style{}}}, Style{}}), 6u);
}

}  // namespace
}  // namespace ovix::tui
