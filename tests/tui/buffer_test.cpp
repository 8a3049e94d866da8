#include "tui/buffer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/styles.hpp"
#include "support/virtual_screen.hpp"

namespace ovix::tui {
namespace {

using test::buffer_row;

std::vector<std::string> symbols(const Buffer& buf, uint16_t y) {
  std::vector<std::string> out;
  for (uint16_t x = buf.area().x; x < buf.area().right(); ++x) out.emplace_back(buf.cell(x, y)->symbol);
  return out;
}

TEST(Buffer, StoresUntrustedTextWithoutItsControls) {
  Buffer buf(Rect{0, 0, 10, 1});
  EXPECT_EQ(buf.set_string(0, 0, "a\x1b]0;x\x07" "b", Style{}), 8);
  EXPECT_EQ(symbols(buf, 0), (std::vector<std::string>{"a", "\uFFFD", "]", "0", ";", "x", "\uFFFD", "b", " ", " "}));
}

TEST(Buffer, GuardsAgainstUnsafeSymbolsFromAnyCaller) {
  Buffer buf(Rect{0, 0, 4, 1});
  const char* bad[] = {"\x1b", "\xc2\x9b", "\xff", "a\x07"};
  for (uint16_t x = 0; x < 4; ++x) {
    std::string_view s = bad[x];
    EXPECT_TRUE(buf.set_grapheme(x, 0, Grapheme{0, s.size(), s, 1}, Style{}));
  }
  EXPECT_EQ(buffer_row(buf, 0), "\uFFFD\uFFFD\uFFFD\uFFFD");
}

TEST(Buffer, WideClustersOccupyTwoCellsAndNeverHalfAppear) {
  Buffer buf(Rect{0, 0, 5, 1});
  // "日" in the last column does not fit and is not drawn, nor is anything after it.
  EXPECT_EQ(buf.set_string(3, 0, "x日y", Style{}), 4);
  EXPECT_EQ(buffer_row(buf, 0), "   x ");

  buf.reset();
  buf.set_string(0, 0, "日本", Style{});
  EXPECT_EQ(symbols(buf, 0), (std::vector<std::string>{"日", "", "本", "", " "}));
  // Over the second half of 日: the first half is blanked.
  buf.set_string(1, 0, "a", Style{});
  EXPECT_EQ(symbols(buf, 0), (std::vector<std::string>{" ", "a", "本", "", " "}));
  // Over the first half of 本: the second half is blanked.
  buf.set_string(2, 0, "b", Style{});
  EXPECT_EQ(symbols(buf, 0), (std::vector<std::string>{" ", "a", "b", " ", " "}));
  // A wide cluster straddling two wide ones blanks the outer halves.
  buf.reset();
  buf.set_string(0, 0, "日本", Style{});
  buf.set_string(1, 0, "語", Style{});
  EXPECT_EQ(symbols(buf, 0), (std::vector<std::string>{" ", "語", "", " ", " "}));
}

TEST(Buffer, ZeroWidthAndOutsideDrawingIsIgnored) {
  Buffer buf(Rect{2, 1, 4, 2});
  // The text services never give a zero-width cluster (a zero width space shows as its escape);
  // one from any other caller takes no cell.
  EXPECT_FALSE(buf.set_grapheme(2, 1, Grapheme{0, 1, "x", 0}, Style{}));
  EXPECT_EQ(buf.set_string(2, 1, "ab", Style{}), 4);
  EXPECT_EQ(buffer_row(buf, 1), "ab  ");
  buf.set_string(0, 2, "xyzw", Style{});  // starts left of the area: only what falls inside
  EXPECT_EQ(buffer_row(buf, 2), "zw  ");
  buf.set_string(2, 0, "above", Style{});
  buf.set_string(2, 3, "below", Style{});
  buf.set_style(Rect{0, 0, 100, 100}, test::fg(Color::basic(1)));
  EXPECT_EQ(buf.cell(1, 1), nullptr);
  EXPECT_EQ(buf.cell(6, 1), nullptr);
  EXPECT_EQ(buf.cell(5, 2)->fg, Color::basic(1));
  EXPECT_EQ(buf.set_stringn(2, 1, "日本", 3, Style{}), 4);  // the second cluster would pass the limit
}

TEST(Buffer, ClearBlanksWideClustersCutByItsEdge) {
  Buffer buf(Rect{0, 0, 6, 1});
  buf.set_string(0, 0, "日本語", test::bg(Color::basic(4)));
  buf.clear(Rect{1, 0, 4, 1});
  EXPECT_EQ(buffer_row(buf, 0), "      ");
  EXPECT_EQ(buf.cell(0, 0)->bg, Color::basic(4));  // outside the cleared area: blanked, style kept
  EXPECT_EQ(buf.cell(1, 0)->bg, Color{});
}

// Laying two styles over a cell one after the other is the same as laying their patch once, for
// every combination of a modifier being set, added and removed.
TEST(CellSymbol, HoldsAnyLengthThroughCopiesAndMoves) {
  const std::string symbols[] = {"", " ", "a", std::string(15, 'x'), std::string(16, 'y'), std::string(40, 'z')};
  for (const std::string& a : symbols) {
    for (const std::string& b : symbols) {
      CellSymbol s(a);
      CellSymbol t(b);
      EXPECT_EQ(s, std::string_view(a));
      EXPECT_EQ(s.empty(), a.empty());
      CellSymbol copy(s);
      t = copy;
      EXPECT_EQ(t, std::string_view(a)) << a << " over " << b;
      t = CellSymbol(b);
      EXPECT_EQ(t, std::string_view(b));
      CellSymbol moved(std::move(copy));
      EXPECT_EQ(moved, s);
      t = std::move(moved);
      EXPECT_EQ(t, s);
      t.assign(b);
      EXPECT_EQ(t == s, a == b);
      const CellSymbol& same = t;
      t = same;
      EXPECT_EQ(t, std::string_view(b));
    }
  }
}

TEST(Buffer, ACopiedBufferKeepsItsOwnLongClusters) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
  Buffer buf(Rect{0, 0, 6, 1});
  EXPECT_EQ(buf.set_string(0, 0, family + "a", Style{}), 3);
  Buffer copy = buf;
  buf.set_string(0, 0, "bcd", Style{});
  EXPECT_EQ(symbols(copy, 0), (std::vector<std::string>{family, "", "a", " ", " ", " "}));
  EXPECT_EQ(symbols(buf, 0), (std::vector<std::string>{"b", "c", "d", " ", " ", " "}));
  copy = buf;
  EXPECT_EQ(copy.cells(), buf.cells());
}

TEST(Buffer, StyleLayersComposeLikePatch) {
  const Modifier m = Modifier::Bold;
  const Modifier none = Modifier::None;
  for (int bits = 0; bits < 32; ++bits) {
    auto pick = [&](int bit) { return (bits >> bit & 1) != 0 ? m : none; };
    const Style a{Color::basic(1), std::nullopt, pick(0), pick(1)};
    const Style b{std::nullopt, Color::indexed(200), pick(2), pick(3)};
    Cell once;
    once.modifier = pick(4);
    Cell twice = once;
    twice.patch(a);
    twice.patch(b);
    once.patch(a.patch(b));
    EXPECT_EQ(once, twice) << bits;
  }
  Cell c;
  c.patch(test::fg(Color::basic(2)).patch(test::bg(Color::basic(3))));
  c.patch(test::bg(Color::rgb_color(1, 2, 3)));
  EXPECT_EQ(c.fg, Color::basic(2));
  EXPECT_EQ(c.bg, Color::rgb_color(1, 2, 3));
}

}  // namespace
}  // namespace ovix::tui
