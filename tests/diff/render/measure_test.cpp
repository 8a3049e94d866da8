/*
 * Checks how many screen lines a row's text fills at a given width, and how many columns the
 * widest row needs together with its gutter. The first two tests pin these measures to values
 * worked out by hand. The last one then uses them as the reference for the memo: it asks the memo
 * for a run of widths, repeats included, and compares the answers with ones computed afresh from
 * the rows. It also checks which presentations the memo accepts as the one it was built from.
 */
#include "diff/render/measure.hpp"
#include "diff/render/measure_memo.hpp"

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
    // Tab stops lie four columns apart, counted from the start of the row and not of the wrapped
    // line. At width 4, "abcdef\tg" gives "abcd", then "ef" with a tab running from column 6 to 8,
    // and "g" on a third line.
    EXPECT_EQ(wrapped_line_count(row(c.text), c.width), c.lines);
  }
}

TEST(Measure, ContentWidthIncludesTheGutter) {
  DiffPresentation presentation;
  EXPECT_EQ(content_width(presentation), 0);
  presentation.rows = std::make_shared<const std::vector<DiffRow>>();
  EXPECT_EQ(content_width(presentation), 0);
  presentation.rows = std::make_shared<const std::vector<DiffRow>>(std::vector<DiffRow>{row("abc"), row("a\tb\xE6\xBC\xA2")});
  EXPECT_EQ(content_width(presentation), 6 + 7);  // one digit: 2 + 4; the tab runs from column 1 to 4
  presentation.largest_line_number = 100;
  EXPECT_EQ(content_width(presentation), 10 + 7);
  presentation.rows =
      std::make_shared<const std::vector<DiffRow>>(std::vector<DiffRow>{row(std::string(70000, 'x'))});
  // 70000 columns plus the 10 of the gutter do not fit 16 bits, so the width stops at the largest
  // value; wrapping round would give 4474.
  EXPECT_EQ(content_width(presentation), 65535);
}

// The memo gives exactly the fresh measures, at every width, also once a width was dropped from
// it and asked for again.
TEST(MeasureMemo, EqualsFreshMeasuresOverWidths) {
  DiffPresentation p;
  p.rows = std::make_shared<const std::vector<DiffRow>>(std::vector<DiffRow>{
      row(""), row("abcdefghij"), row("\tab\tc"), row("abc\xE6\xBC\xA2" "d"), row("\xE6\xBC\xA2\xE6\xBC\xA2"),
      row("a\x1b[31mred\xff"), row(std::string(300, 'w')), row("e\xCC\x81\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!")});
  p.largest_line_number = 12345;
  const MeasureMemo memo(p);
  ASSERT_TRUE(memo.measures(p));
  const std::uint16_t widths[] = {0, 1, 2, 3, 4, 5, 7, 13, 80, 299, 300, 65535, 4, 1, 0};
  for (int round = 0; round < 2; ++round) {
    for (const std::uint16_t width : widths) {
      SCOPED_TRACE(width);
      const WrappedHeights memoised = memo.wrapped(width);
      ASSERT_NE(memoised.heights, nullptr);
      std::vector<std::uint64_t> fresh;
      std::uint64_t total = 0;
      for (const auto& r : *p.rows) {
        fresh.push_back(wrapped_line_count(r, width));
        total += fresh.back();
      }
      EXPECT_EQ(*memoised.heights, fresh);
      EXPECT_EQ(memoised.total, total);
      EXPECT_EQ(*wrapped_heights(p, width).heights, fresh);
    }
    EXPECT_EQ(memo.content_width(), content_width(p));
  }
  // Another presentation, even with equal rows, is not the one it measures.
  DiffPresentation copy = p;
  EXPECT_TRUE(memo.measures(copy));
  // The plain copy above shares the row vector with p and is accepted. A new vector with equal
  // contents is refused, and so is another largest line number over the same rows, since that
  // number sets the gutter's width.
  copy.rows = std::make_shared<const std::vector<DiffRow>>(*p.rows);
  EXPECT_FALSE(memo.measures(copy));
  copy = p;
  copy.largest_line_number = 9;
  EXPECT_FALSE(memo.measures(copy));
}

}  // namespace
}  // namespace ovix::diff::render
