// Drawing presentation rows into a cell buffer: gutters, tabs, horizontal scrolling, wrapping,
// wide and control graphemes, and the styles of rows and graphemes.
#include "diff/render/render_rows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diff/render/build_rows.hpp"
#include "diff/render/measure.hpp"
#include "support/git_repo.hpp"
#include "support/prepared_diff.hpp"
#include "support/virtual_screen.hpp"
#include "theme/role_style.hpp"
#include "theme/syntax.hpp"
#include "tui/text.hpp"

namespace ovix::diff::render {
namespace {

using theme::StyleRole;
using Lines = std::vector<std::string>;

// The parse result is dereferenced unchecked, so the name has to be one that parses.
theme::Theme named_theme(std::string_view name) { return *theme::parse_theme(name, theme::ColorDepth::TrueColor); }

// A row without a number on one side passes nullopt for it, which leaves that half of the gutter
// blank. The hunk defaults to 1, so tests about hunk styling pass their own.
DiffRow line_row(RowKind kind, std::string text, std::optional<std::uint32_t> old_number,
                 std::optional<std::uint32_t> new_number, std::optional<std::uint64_t> hunk = 1) {
  DiffRow row;
  row.file = 1;
  row.hunk = hunk;
  row.kind = kind;
  row.text = std::move(text);
  row.old_number = old_number;
  row.new_number = new_number;
  return row;
}

// The largest number is taken as given and not derived from the rows. It sets the gutter's width,
// so a test can put a 12-column gutter beside a row numbered 1 by passing 1000.
DiffPresentation presentation_of(std::vector<DiffRow> rows, std::uint32_t largest) {
  DiffPresentation p;
  p.rows = std::make_shared<const std::vector<DiffRow>>(std::move(rows));
  p.largest_line_number = largest;
  return p;
}

// The area covers the whole buffer from its origin, so cell coordinates in the tests are also area
// coordinates, and with no scrolling or wrapping line y shows row y.
tui::Buffer draw(const DiffPresentation& p, std::uint16_t width, std::uint16_t height, const DiffViewport& viewport = {},
                 const theme::Theme& theme = named_theme("everforest-dark-hard")) {
  tui::Buffer buf({0, 0, width, height});
  render_diff_rows(buf, {0, 0, width, height}, p, theme, viewport);
  return buf;
}

TEST(RenderDiffRows, ARealDiffUnwrappedAndWrapped) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
  repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
  const PreparedDiff prepared = test::prepare_repo_diff(repo, {git::diff::DiffTarget::Worktree{}}, {"a.txt"});
  const DiffPresentation p = build_diff_rows(prepared.diff, {prepared.key, false, false});
  EXPECT_EQ(test::buffer_rows(draw(p, 20, 6)),
            (Lines{"      a.txt \u00b7 modifi", "      Change 1 of 1 ", "1 1 \u2502 one           ",
                   "2   \u2502 two           ", "  2 \u2502 2             ", "3 3 \u2502 three         "}));
  EXPECT_EQ(content_width(p), 22);
  DiffViewport wrap;
  wrap.wrap = true;
  // Ten columns leave four for text, so the 16-column file header takes exactly four lines and
  // fills the area before the hunk header gets a turn.
  EXPECT_EQ(test::buffer_rows(draw(p, 10, 4, wrap)),
            (Lines{"      a.tx", "      t \u00b7 ", "      modi", "      fied"}));
  wrap.scroll = 3;  // lines, not rows: the last line of the header, then the hunk header
  EXPECT_EQ(test::buffer_rows(draw(p, 10, 2, wrap)), (Lines{"      fied", "      Chan"}));
  DiffViewport down;
  down.scroll = 100;  // past the end: the last row
  // Scrolling past the end is clamped so that the last row lands on the first line of the area;
  // the view does not go blank, nor does it stop early to fill both lines.
  EXPECT_EQ(test::buffer_rows(draw(p, 12, 2, down))[0], "3 3 \u2502 three ");
}

TEST(RenderDiffRows, GuttersByDigits) {
  const DiffRow context = line_row(RowKind::Context, "x", 7, 1000);
  const DiffRow added = line_row(RowKind::Added, "x", std::nullopt, 12);
  const DiffRow header = line_row(RowKind::HunkHeader, "Change 1 of 1", std::nullopt, std::nullopt);
  // The gutter is twice the digits plus four columns: two right-aligned numbers, a space between
  // them, and the bar with a space on each side. Four digits give 4 + 1 + 4 + 3 = 12. A header has
  // neither numbers nor a bar but keeps the same width, so its text lines up with the code.
  EXPECT_EQ(gutter_text(context, 4), "   7 1000 \u2502 ");
  EXPECT_EQ(gutter_text(added, 4), "       12 \u2502 ");
  EXPECT_EQ(gutter_text(header, 4), std::string(12, ' '));
  EXPECT_EQ(gutter_text(header, 1), std::string(6, ' '));
  // Zero still counts as one digit, so a presentation with no line numbers keeps the 6-column
  // gutter.
  EXPECT_EQ(gutter_digits(0), 1);
  EXPECT_EQ(gutter_digits(1000), 4);
  EXPECT_EQ(gutter_digits(4294967295u), 10);
  const DiffPresentation p = presentation_of({header, context}, 1000);
  EXPECT_EQ(test::buffer_rows(draw(p, 16, 2)), (Lines{"            Chan", "   7 1000 \u2502 x   "}));
  // An area no wider than the gutter draws only gutters, also when wrapping.
  EXPECT_EQ(test::buffer_rows(draw(p, 8, 2)), (Lines{"        ", "   7 100"}));
  DiffViewport wrap;
  wrap.wrap = true;
  // Twelve columns are all gutter and leave none for text. Wrapping must still give the row one
  // line here and move on to the next, as a row broken into zero-column pieces would have no end.
  EXPECT_EQ(test::buffer_rows(draw(p, 12, 2, wrap)), (Lines{"            ", "   7 1000 \u2502 "}));
}

TEST(RenderDiffRows, AnEmptyAreaDrawsNothing) {
  const DiffPresentation p = presentation_of({line_row(RowKind::Context, "x", 1, 1)}, 1);
  for (const tui::Rect area : {tui::Rect{2, 1, 0, 3}, tui::Rect{2, 1, 9, 0}}) {
    tui::Buffer buf({0, 0, 12, 4});
    // An area with no width or no height must leave the cells around it alone too, so the whole
    // buffer is compared with default cells, background included.
    render_diff_rows(buf, area, p, named_theme("everforest-dark-hard"), {});
    for (std::uint16_t y = 0; y < 4; ++y) {
      for (std::uint16_t x = 0; x < 12; ++x) EXPECT_EQ(*buf.cell(x, y), tui::Cell{}) << x << "," << y;
    }
  }
}

TEST(RenderDiffRows, TabsWideGraphemesAndHorizontalScroll) {
  const struct {
    const char* what;
    std::string text;
    std::uint16_t width;  // of the area; the gutter takes 6, or 12 with a four-digit largest number
    std::uint16_t offset;
    bool wrap;
    Lines lines;  // the text columns only
    std::uint32_t largest = 1;
  } cases[] = {
      {"tab at column 0", "\tx", 12, 0, false, {"    x "}},
      {"tab at column 3", "abc\tx", 12, 0, false, {"abc x "}},
      {"tab after a wrap keeps the logical column", "abcdef\tg", 10, 0, true, {"abcd", "ef  ", "g   "}},
      {"offset 3 drops the straddling tab", "\tx", 12, 3, false, {"x     "}},
      {"offset inside text", "abcdef", 12, 2, false, {"cdef  "}},
      {"wide grapheme at the last column ends the line", "abc\u6f22", 10, 0, false, {"abc "}},
      {"wide grapheme at the last column wraps whole", "abc\u6f22", 10, 0, true, {"abc ", "\u6f22  "}},
      {"straddling wide grapheme leaves no gap", "\u6f22ab", 10, 1, false, {"ab  "}},
      {"grapheme wider than the content", "a\u6f22b", 7, 0, true, {"a", "\uFFFD", "b"}},
      {"control bytes and invalid UTF-8 become U+FFFD", "a\x1b[31m\xff", 14, 0, false, {"a\uFFFD[31m\uFFFD "}},
      {"12-column gutter, tab at column 0", "\tx", 18, 0, false, {"    x "}, 1000},
      {"12-column gutter, tab at column 3", "abc\tx", 18, 0, false, {"abc x "}, 1000},
      {"12-column gutter, tab after a wrap", "abcdef\tg", 16, 0, true, {"abcd", "ef  ", "g   "}, 1000},
      {"12-column gutter, tab right at a wrap", "abcd\tef", 16, 0, true, {"abcd", "    ", "ef  "}, 1000},
      {"12-column gutter, wide grapheme at the last column", "abc\u6f22", 16, 0, true, {"abc ", "\u6f22  "}, 1000},
      {"12-column gutter, grapheme wider than the content", "\u6f22a", 13, 0, true, {"\uFFFD", "a"}, 1000},
  };
  // Columns are counted from the start of the text, not of the screen. Counted from the screen, a
  // tab right after the 6-column gutter would end at column 8 and be two columns wide instead of
  // four. A 12-column gutter is itself a multiple of four and would hide that mistake, so both
  // gutters are tried.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DiffViewport viewport;
    viewport.horizontal_offset = c.offset;
    viewport.wrap = c.wrap;
    const DiffPresentation p = presentation_of({line_row(RowKind::Context, c.text, 1, 1)}, c.largest);
    const std::uint16_t gutter_columns = gutter_width(c.largest);
    const auto rows = test::buffer_rows(draw(p, c.width, static_cast<std::uint16_t>(c.lines.size() + 1), viewport));
    Lines text;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // The gutter's bar is 3 bytes; continuation lines carry a blank gutter.
      const std::string numbers = c.largest < 10 ? "1 1" : "   1    1";
      const std::string gutter = i == 0 ? numbers + " \u2502 " : std::string(gutter_columns, ' ');
      EXPECT_EQ(rows[i].substr(0, gutter.size()), gutter);
      text.push_back(rows[i].substr(gutter.size()));
    }
    EXPECT_EQ(text, c.lines);
    if (c.wrap) {
      // The measure takes the width left for text, without the gutter, and has to agree with the
      // drawing. For "abcd\tef" in four columns, the tab starts at column 4 and fills the second
      // line alone, so both give three lines.
      EXPECT_EQ(wrapped_line_count(p.rows->at(0), static_cast<std::uint16_t>(c.width - gutter_columns)),
                c.lines.size());
    }
  }
}

// The widest-row measure ends exactly where the drawn text ends, so scrolling right by it shows the
// end of the row and not a column more: tabs at the start, in the middle, in runs, after wide
// graphemes and at the end.
TEST(RenderDiffRows, TheWidestRowMeasureEndsWhereTheDrawnTextEnds) {
  const struct {
    const char* what;
    std::string text;
    std::string drawn;  // the text as drawn, tabs expanded
  } cases[] = {
      {"no tab", "abc", "abc"},
      {"tab at column 0", "\tEND", "    END"},
      {"tab at column 1", "a\tEND", "a   END"},
      {"tab at column 3", "abc\tEND", "abc END"},
      {"tab at column 4", "abcd\tEND", "abcd    END"},
      {"two tabs in a run", "\t\tEND", "        END"},
      {"tab after a wide grapheme", "\u6f22\tEND", "\u6f22  END"},
      {"trailing tab", "ab\t", "ab  "},
      {"thirty tabs", std::string(30, '\t') + "END", std::string(120, ' ') + "END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DiffPresentation p = presentation_of({line_row(RowKind::Context, c.text, 1, 1)}, 1);
    const std::uint16_t widest = content_width(p);
    // For "a\tEND" the tab runs from column 1 to 4, so the text ends at column 7 and the measure
    // is 6 + 7 = 13.
    EXPECT_EQ(widest, 6 + tui::display_width(c.drawn));
    // Scrolled to the last offset the measure allows in an 8-column area: the row's end fills the
    // last column.
    const std::uint16_t area = 8;
    DiffViewport viewport;
    // The narrowest case, "abc", measures 9, so the unsigned subtraction stays above zero. With
    // "a\tEND" the offset is 13 - 8 = 5, and the two text columns show "ND".
    viewport.horizontal_offset = static_cast<std::uint16_t>(widest - area);
    const auto shown = test::buffer_rows(draw(p, area, 1, viewport)).at(0);
    const std::string gutter = "1 1 \u2502 ";
    ASSERT_EQ(shown.substr(0, gutter.size()), gutter);
    const std::string tail = shown.substr(gutter.size());
    EXPECT_TRUE(c.drawn.ends_with(tail)) << "'" << tail << "'";
    // An empty tail would pass the suffix check above, so the two text columns must also be
    // filled. A measure one column too large would scroll "END" to "D " and fail the suffix check
    // instead.
    EXPECT_EQ(tui::display_width(tail), area - 6);
  }
}

TEST(RenderDiffRows, RowAndGraphemeStyles) {
  const theme::Theme forest = named_theme("everforest-dark-hard");
  // The added and removed rows share hunk 5 and the context row is in hunk 6, so the hunk checks
  // at the end can tell styled rows from unstyled ones.
  DiffRow added = line_row(RowKind::Added, "fn main", std::nullopt, 1, 5);
  added.spans = {{"keyword", 0, 2}};
  DiffRow removed = line_row(RowKind::Removed, "two", 1, std::nullopt, 5);
  removed.ranges = {{0, 3}};
  DiffRow context = line_row(RowKind::Context, "ctx", 2, 2, 6);
  const DiffPresentation p = presentation_of({added, removed, context}, 2);
  const auto role = [&](StyleRole r, const theme::Theme& t) { return theme::role_style(t, r); };
  const auto cell = [](const tui::Buffer& buf, std::uint16_t x, std::uint16_t y) { return *buf.cell(x, y); };
  // Styles are compared by their effect on a default cell, because a style may leave fields unset
  // while a drawn cell has a value for each.
  const auto expected_cell = [](const tui::Style& style) {
    tui::Cell c;
    c.patch(style);
    return c;
  };
  const auto same_style = [&](const tui::Cell& a, const tui::Style& style) {
    const tui::Cell want = expected_cell(style);
    return a.fg == want.fg && a.bg == want.bg && a.modifier == want.modifier;
  };

  // Syntax colour over the added background, except with the terminal theme.
  tui::Buffer buf = draw(p, 20, 3, {}, forest);
  // Later patches win where they set a field. The order is panel, row kind, then syntax or gutter,
  // so a capture can change the text colour and still keep the added background.
  const tui::Style added_base = role(StyleRole::DiffAdded, forest);
  EXPECT_TRUE(same_style(cell(buf, 6, 0), role(StyleRole::Panel, forest).patch(added_base).patch(
                                               theme::syntax_capture_style(forest, "keyword"))));
  // With six gutter columns, the "fn" capture covers cells 6 and 7. Cell 9 is the "m" of "main",
  // which no capture covers, so it shows the bare row style.
  EXPECT_TRUE(same_style(cell(buf, 9, 0), role(StyleRole::Panel, forest).patch(added_base)));
  EXPECT_TRUE(same_style(cell(buf, 0, 0),
                         role(StyleRole::Panel, forest).patch(added_base).patch(role(StyleRole::Gutter, forest))));
  const theme::Theme terminal = named_theme("terminal");
  buf = draw(p, 20, 3, {}, terminal);
  EXPECT_EQ(cell(buf, 6, 0).fg, cell(buf, 9, 0).fg);
  // Intra-line ranges: only when the rows carry them.
  buf = draw(p, 20, 3, {}, forest);
  EXPECT_EQ(cell(buf, 6, 1).bg,
            expected_cell(role(StyleRole::DiffRemoved, forest).patch(role(StyleRole::IntralineRemoved, forest))).bg);
  // The range covers bytes 0 to 3 of "two", drawn in cells 6 to 8. Cell 10 lies past the text and
  // has the plain row background.
  EXPECT_NE(cell(buf, 6, 1).bg, cell(buf, 10, 1).bg);

  // A wrapped row's continuation lines have a blank gutter in the row's base style, not Gutter.
  DiffViewport wrap;
  wrap.wrap = true;
  const DiffPresentation long_added = presentation_of({line_row(RowKind::Added, "abcdefghij", std::nullopt, 1)}, 1);
  buf = draw(long_added, 12, 2, wrap, forest);
  const tui::Style plain_added = role(StyleRole::Panel, forest).patch(added_base);
  EXPECT_EQ(test::buffer_rows(buf)[1], "      ghij  ");
  for (std::uint16_t x = 0; x < 6; ++x) {
    EXPECT_TRUE(same_style(cell(buf, x, 1), plain_added)) << x;
    EXPECT_TRUE(same_style(cell(buf, x, 0), plain_added.patch(role(StyleRole::Gutter, forest)))) << x;
  }

  // A selected hunk and the cursor's hunk are bold over the whole width, a marked row underlined.
  DiffViewport viewport;
  viewport.selected_hunks = {6};
  viewport.marked_rows = {1};
  buf = draw(p, 20, 3, viewport, forest);
  for (std::uint16_t x = 0; x < 20; ++x) {
    EXPECT_TRUE(tui::has(cell(buf, x, 2).modifier, tui::Modifier::Bold)) << x;
    EXPECT_TRUE(tui::has(cell(buf, x, 1).modifier, tui::Modifier::Underlined)) << x;
    EXPECT_FALSE(tui::has(cell(buf, x, 0).modifier, tui::Modifier::Bold)) << x;
  }
  viewport = {};
  viewport.current_hunk = 5;
  buf = draw(p, 20, 3, viewport, forest);
  // Column 19 lies well past the end of "fn main", so this shows that bold reaches the blank part
  // of the row. Resetting the viewport dropped the selection, which is why the hunk 6 row is plain
  // again.
  EXPECT_TRUE(tui::has(cell(buf, 19, 0).modifier, tui::Modifier::Bold));
  EXPECT_FALSE(tui::has(cell(buf, 19, 2).modifier, tui::Modifier::Bold));
}

TEST(RenderDiffRows, StyledPiecesMerge) {
  tui::Line line;
  push_styled_piece(line, "ab", {});
  push_styled_piece(line, "c", {});
  tui::Style bold;
  bold.add_modifier = tui::Modifier::Bold;
  push_styled_piece(line, "d", bold);
  push_styled_piece(line, "e", {});
  // A piece joins the span before it when their styles match. "e" has the style of "abc" but
  // follows the bold "d", so it starts a third span; joining it to the first would change the
  // order of the text.
  ASSERT_EQ(line.spans.size(), 3u);
  EXPECT_EQ(line.spans[0].text, "abc");
  EXPECT_EQ(line.spans[1].text, "d");
}

}  // namespace
}  // namespace ovix::diff::render
