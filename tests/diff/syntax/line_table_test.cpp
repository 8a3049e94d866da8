// Whole sides split into line tables, with the spans that fall on each line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/syntax/line_table.hpp"

namespace ovix::diff::syntax {
namespace {

using git::diff::ByteRange;
using git::diff::ContentState;
using git::diff::LineEnding;
using git::diff::LineEntry;
using git::diff::LineSpan;
using git::diff::SharedBytes;
using git::diff::SyntaxSide;

// Splits whole texts into lines given as half-open byte ranges, and lays highlight spans, whose
// offsets count from the start of the text, onto those lines with offsets counted from the start
// of each line. The tests begin with the bare splitting, go on to the table that adds line endings
// and spans, and finish with the step that turns a content state into a side. Content travels as a
// shared pointer, and comparing pointers shows that the table keeps the same bytes.
SharedBytes bytes(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

// Returns a reference to the lines held by the side, so the side has to outlive its use. For a
// side of another kind it records a failure and returns a static empty vector, which keeps the
// reference valid.
const std::vector<LineEntry>& entries(const SyntaxSide& side) {
  static const std::vector<LineEntry> none;
  const auto* lines = std::get_if<SyntaxSide::Lines>(&side.value);
  EXPECT_NE(lines, nullptr) << "side kind " << static_cast<int>(side.kind());
  return lines ? *lines->lines : none;
}

TEST(SplitLines, OneCarriageReturnBeforeALineFeedAndNoneFromAnUnterminatedLine) {
  struct Case {
    std::string text;
    std::vector<ByteRange> lines;
  };
  // Ranges leave out the terminator. A final line feed opens no further line, so "a\n" is one line
  // and the empty text has none. In "a\r\r\n" only the carriage return next to the line feed is
  // removed, leaving bytes 0 to 2.
  const Case cases[] = {
      {"", {}},
      {"\n", {{0, 0}}},
      {"a\n", {{0, 1}}},
      {"a\nb", {{0, 1}, {2, 3}}},
      {"a\r\nb\r\n", {{0, 1}, {3, 4}}},
      {"\r\n\r\n", {{0, 0}, {2, 2}}},
      {"a\r\r\n", {{0, 2}}},
      {"a\nb\r", {{0, 1}, {2, 4}}},
      {"\r", {{0, 1}}},
      {"\n\nx", {{0, 0}, {1, 1}, {2, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << c.text;
}

TEST(LineTable, EndingsOfLineFeedCarriageReturnAndUnterminatedLines) {
  const SharedBytes content = bytes("a\r\nb\nc\r");
  const SyntaxSide side = line_table(content, {});
  // The recorded ending accounts for the gap to the next line: CrLf takes two bytes, so the second
  // line starts at 3, and Lf takes one, so the third starts at 5.
  const std::vector<LineEntry> expected{
      {{}, 0, 1, LineEnding::CrLf},
      {{}, 3, 4, LineEnding::Lf},
      {{}, 5, 7, LineEnding::NoNewline},  // the carriage return stays part of the last line
  };
  EXPECT_EQ(entries(side), expected);
  EXPECT_EQ(std::get<SyntaxSide::Lines>(side.value).content, content) << "the bytes are shared, not copied";
}

TEST(LineTable, ASpanOverSeveralLinesIsClippedOntoEach) {
  // "a /* b\ncc\nd */ e\nf\n": the comment runs from byte 2 to byte 14.
  const std::vector<CaptureSpan> spans{{"variable", 0, 1}, {"comment", 2, 14}, {"variable", 15, 16},
                                       {"variable", 17, 18}};
  const SyntaxSide side = line_table(bytes("a /* b\ncc\nd */ e\nf\n"), spans);
  const auto& lines = entries(side);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].spans, (std::vector<LineSpan>{{"variable", 0, 1}, {"comment", 2, 6}}));
  EXPECT_EQ(lines[1].spans, (std::vector<LineSpan>{{"comment", 0, 2}}));
  EXPECT_EQ(lines[2].spans, (std::vector<LineSpan>{{"comment", 0, 4}, {"variable", 5, 6}}));
  EXPECT_EQ(lines[3].spans, (std::vector<LineSpan>{{"variable", 0, 1}}));
}

TEST(LineTable, ASpanOverATerminatorOnlyGivesNothingToTheEmptyLine) {
  // A string spanning "\r\n\r\n": the empty line between gets no empty span.
  const SyntaxSide side = line_table(bytes("\"a\r\n\r\nb\"\n"), std::vector<CaptureSpan>{{"string", 0, 8}});
  const auto& lines = entries(side);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].spans, (std::vector<LineSpan>{{"string", 0, 2}}));
  // This line is the empty range 4-4, which lies inside the span 0-8; clipping would leave a span
  // of no length, and that is dropped.
  EXPECT_TRUE(lines[1].spans.empty());
  EXPECT_EQ(lines[2].spans, (std::vector<LineSpan>{{"string", 0, 2}}));
}

TEST(LineTable, MoreThanTheLimitOfLinesIsTooManyLines) {
  std::string at_limit;
  for (std::uint64_t k = 0; k < kLineTableLimit; ++k) at_limit += "x\n";
  EXPECT_EQ(entries(line_table(bytes(at_limit), {})).size(), kLineTableLimit);
  // The text at the limit ends in a line feed, so one more "x" makes exactly one line too many.
  EXPECT_EQ(line_table(bytes(at_limit + "x"), {}), (SyntaxSide{SyntaxSide::TooManyLines{50'000}}));
}

TEST(SpansForRange, ClipsToTheRangeAndMakesOffsetsRelative) {
  const std::vector<CaptureSpan> spans{{"a", 0, 3}, {"b", 4, 6}, {"c", 6, 10}, {"d", 12, 14}};
  // From the range 2-8, "a" keeps only byte 2, "b" fits whole, and "c" is cut at 8; subtracting 2
  // gives the offsets expected here.
  EXPECT_EQ(spans_for_range(spans, 2, 8), (std::vector<LineSpan>{{"a", 0, 1}, {"b", 2, 4}, {"c", 4, 6}}));
  // Touching is not overlapping: "c" ends at 10, where the range begins, and "d" starts at 12,
  // where it ends.
  EXPECT_EQ(spans_for_range(spans, 10, 12), std::vector<LineSpan>{});
  EXPECT_EQ(spans_for_range(spans, 3, 4), std::vector<LineSpan>{});
  EXPECT_EQ(spans_for_range(spans, 13, 20), (std::vector<LineSpan>{{"d", 0, 1}}));
}

TEST(SideInputFromContent, EachContentStateGivesItsSide) {
  const SharedBytes text = bytes("x\ny");
  // A null state is a valid input and gives a side with a reason, unlike ContentState::Missing,
  // which has a text of its own.
  EXPECT_EQ(side_input_from_content(nullptr), (SyntaxSide{SyntaxSide::Unavailable{"content was not acquired"}}));
  const struct {
    ContentState state;
    SyntaxSide side;
  } cases[] = {
      {{ContentState::Absent{}}, {SyntaxSide::Absent{}}},
      {{ContentState::TooLarge{1'048'576}}, {SyntaxSide::TooLarge{1'048'576}}},
      {{ContentState::Missing{}}, {SyntaxSide::Unavailable{"content is missing"}}},
      {{ContentState::UnavailableForTarget{}}, {SyntaxSide::Unavailable{"content is unavailable for this diff target"}}},
      {{ContentState::Error{"cancelled"}}, {SyntaxSide::Unavailable{"cancelled"}}},
  };
  // The size in TooLarge and the text in Error are carried over unchanged; the other states map to
  // fixed sides.
  for (const auto& c : cases) EXPECT_EQ(side_input_from_content(&c.state), c.side);

  const ContentState state{ContentState::Text{text}};
  const SyntaxSide side = side_input_from_content(&state);
  // A text state gives a line table without spans, so the highlighting is not part of this step.
  EXPECT_EQ(entries(side), (std::vector<LineEntry>{{{}, 0, 1, LineEnding::Lf}, {{}, 2, 3, LineEnding::NoNewline}}));
  EXPECT_EQ(std::get<SyntaxSide::Lines>(side.value).content, text) << "the same shared bytes";
}

}  // namespace
}  // namespace ovix::diff::syntax
