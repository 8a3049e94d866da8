/*
 * Draws bordered boxes into in-memory cell buffers and compares the rows or single cells with the
 * expected ones. Each test makes its own Buffer, so no state passes between them; a Block is
 * rendered into an area and the buffer is read back. The last test does the same for Clear, on a
 * buffer filled beforehand, since blank cells could not show a reset.
 */
#include "tui/block.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/styles.hpp"
#include "support/virtual_screen.hpp"
#include "tui/clear.hpp"

namespace ovix::tui {
namespace {

using test::buffer_row;
using test::buffer_rows;

TEST(Block, RoundedBorderWithTitleAndInnerArea) {
  Buffer buf(Rect{0, 0, 20, 5});
  Block b;
  b.title = Line::raw(" Changes · main ");
  b.render(buf.area(), buf);
  // The corners leave 18 of 20 columns; the title takes 16 and the border line fills the last two.
  EXPECT_EQ(buffer_rows(buf), (std::vector<std::string>{"╭ Changes · main ──╮", "│                  │",
                                                         "│                  │", "│                  │",
                                                         "╰──────────────────╯"}));
  EXPECT_EQ(Block::inner(buf.area()), (Rect{1, 1, 18, 3}));
}

TEST(Block, LongTitlesKeepTheCorners) {
  Buffer buf(Rect{0, 0, 12, 3});
  Block b;
  b.border_set = BorderSet::Plain;
  b.title = Line::raw(" History · 1234 commit(s) · loading… ");
  b.bottom_title = Line::raw(" i ● layout · o ○ whole file ");
  b.render(buf.area(), buf);
  // Ten columns lie between the corners, so the title is cut after " History ·".
  EXPECT_EQ(buffer_row(buf, 0), "┌ History ·┐");
  EXPECT_EQ(buffer_row(buf, 2), "└ i ● layou┘");
  // A wide cluster that would cover the corner is left out.
  buf.reset();
  b.title = Line::raw("日本語日本語");
  b.bottom_title = Line{};
  // Seven columns lie between these corners: three wide clusters take six, and the border line
  // fills the odd one.
  b.render(Rect{0, 0, 9, 3}, buf);
  EXPECT_EQ(buffer_row(buf, 0), "┌日本語─┐   ");
}

TEST(Block, TinyBlocksDrawOnlyCorners) {
  Buffer buf(Rect{0, 0, 4, 4});
  // The filling shows that a block writes nothing outside its own area.
  for (uint16_t y = 0; y < 4; ++y) buf.set_string(0, y, "xxxx", Style{});
  Block b;
  b.title = Line::raw("title");
  b.render(Rect{1, 1, 2, 2}, buf);
  EXPECT_EQ(buffer_rows(buf), (std::vector<std::string>{"xxxx", "x╭╮x", "x╰╯x", "xxxx"}));
  EXPECT_TRUE(Block::inner(Rect{1, 1, 2, 2}).is_empty());
}

TEST(Block, TitleSpansLieOverTheBorderStyle) {
  Buffer buf(Rect{0, 0, 10, 3});
  Block b;
  b.border_style = test::fg(Color::basic(6));
  b.style = test::bg(Color::indexed(235));
  b.title.spans = {Span{"a", Style{}}, Span{"b", test::fg(Color::basic(1))}};
  b.render(buf.area(), buf);
  EXPECT_EQ(buf.cell(0, 0)->fg, Color::basic(6));
  EXPECT_EQ(buf.cell(1, 0)->fg, Color::basic(6));  // unstyled span: the border's colour
  EXPECT_EQ(buf.cell(2, 0)->fg, Color::basic(1));
  EXPECT_EQ(buf.cell(2, 0)->bg, Color::indexed(235));
  EXPECT_EQ(buf.cell(5, 1)->bg, Color::indexed(235));  // the block style fills the inside
  EXPECT_EQ(buf.cell(5, 1)->fg, Color{});
}

TEST(ClearWidget, ResetsCellsToBlankAndUnstyled) {
  Buffer buf(Rect{0, 0, 6, 2});
  buf.set_string(0, 0, "abcdef", test::bg(Color::basic(4)));
  buf.set_string(0, 1, "日本語", test::adds(Modifier::Bold));
  Clear{}.render(Rect{1, 0, 2, 2}, buf);
  // Column 1 is the second half of 日 and column 2 the first half of 本, so both clusters go,
  // blanking columns 0 and 3 too.
  EXPECT_EQ(buffer_rows(buf), (std::vector<std::string>{"a  def", "    語"}));
  EXPECT_EQ(*buf.cell(1, 0), Cell{});
  EXPECT_EQ(buf.cell(3, 0)->bg, Color::basic(4));
}

}  // namespace
}  // namespace ovix::tui
