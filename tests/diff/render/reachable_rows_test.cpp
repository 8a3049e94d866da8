// Where a view of rows ends when its lines pass what a 16-bit offset reaches: the rows kept, the
// ones named as not shown, the closing truncation notices kept in view, and the mapping between
// rows and view positions; then the drawing of such a view at its bottom.
#include "diff/render/reachable_rows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diff/render/render_rows.hpp"
#include "support/virtual_screen.hpp"

namespace ovix::diff::render {
namespace {

std::vector<DiffRow> line_rows(std::size_t count, std::size_t truncation_notices = 0) {
  std::vector<DiffRow> rows(count);
  for (std::size_t i = 0; i < count; ++i) {
    rows[i].file = 1;
    rows[i].kind = RowKind::Context;
    rows[i].text = "row " + std::to_string(i);
  }
  for (std::size_t i = 0; i < truncation_notices; ++i) {
    DiffRow notice;
    notice.kind = RowKind::Notice;
    notice.text = "notice " + std::to_string(i);
    rows.push_back(notice);
  }
  return rows;
}

TEST(ReachableRows, CutsOnlyPastTheLastReachableLine) {
  const struct {
    const char* what;
    std::size_t rows;
    std::size_t notices;           // closing truncation notices among the rows
    std::uint64_t tall_height;     // lines of every row when wrapped; 0: unwrapped
    std::uint64_t notice_height;
    std::optional<RowCut> cut;
  } cases[] = {
      {"exactly the reachable lines", 65535, 0, 0, 1, std::nullopt},
      {"one row more", 65536, 0, 0, 1, RowCut{65534, 2, 0}},
      {"the truncation notice stays in view", 110908, 1, 0, 1, RowCut{65533, 110907 - 65533, 1}},
      {"two closing notices", 70000, 2, 0, 1, RowCut{65532, 69998 - 65532, 2}},
      {"wrapped rows of three lines", 30000, 1, 3, 2, RowCut{(65535 - 2 - 3) / 3, 29999 - (65535 - 2 - 3) / 3, 1}},
      {"wrapped rows that fit", 21845, 0, 3, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rows = line_rows(c.rows - c.notices, c.notices);
    std::vector<std::uint64_t> heights;
    if (c.tall_height > 0) heights.assign(rows.size(), c.tall_height);
    const auto cut = cut_rows(rows, heights, c.notice_height);
    EXPECT_EQ(cut, c.cut);
    if (!cut) continue;
    // What stays fits what an offset reaches; nothing more would.
    std::uint64_t lines = c.notice_height;
    for (std::size_t p = 0; p < view_size(rows.size(), cut); ++p) {
      if (const auto r = row_at(rows.size(), cut, p)) lines += heights.empty() ? 1 : heights[*r];
    }
    EXPECT_LE(lines, kReachableLines);
    EXPECT_GT(lines + (heights.empty() ? 1 : heights[0]), kReachableLines);
  }
}

TEST(ReachableRows, RowsAndViewPositionsMapBothWays) {
  const RowCut cut{3, 4, 2};  // 9 rows: 0..2 shown, 3..6 hidden, 7 and 8 closing
  const std::optional<RowCut> none;
  EXPECT_EQ(view_size(9, cut), 6u);
  EXPECT_EQ(view_size(9, none), 9u);
  const std::optional<std::size_t> by_position[] = {0, 1, 2, std::nullopt, 7, 8};
  for (std::size_t p = 0; p < 6; ++p) EXPECT_EQ(row_at(9, cut, p), by_position[p]) << p;
  const std::size_t positions[] = {0, 1, 2, 3, 3, 3, 3, 4, 5};
  for (std::size_t r = 0; r < 9; ++r) EXPECT_EQ(view_position(9, cut, r), positions[r]) << r;
  EXPECT_EQ(row_at(9, none, 7), 7u);
  EXPECT_EQ(view_position(9, none, 7), 7u);
  EXPECT_EQ(cut_notice(cut).text, "\u2026 4 rows not shown: the view reaches 65535 lines at most");
  EXPECT_EQ(cut_notice(cut).kind, RowKind::Notice);
  EXPECT_FALSE(cut_notice(cut).file.has_value());
}

TEST(ReachableRows, TheBottomOfACutViewShowsTheNoticeAndTheClosingRows) {
  DiffPresentation p;
  p.rows = std::make_shared<const std::vector<DiffRow>>(line_rows(70000, 1));
  const auto cut = cut_rows(*p.rows, {}, 1);
  ASSERT_TRUE(cut.has_value());
  const auto theme = *theme::parse_theme("everforest-dark-hard", theme::ColorDepth::TrueColor);
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap);
    DiffViewport viewport;
    viewport.cut = cut;
    viewport.wrap = wrap;
    viewport.scroll = kReachableLines - 3;
    tui::Buffer buf({0, 0, 70, 3});
    render_diff_rows(buf, {0, 0, 70, 3}, p, theme, viewport);
    const auto lines = test::buffer_rows(buf);
    EXPECT_NE(lines[0].find("row 65532"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\u2026 4467 rows not shown"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("notice 0"), std::string::npos) << lines[2];
  }
}

}  // namespace
}  // namespace ovix::diff::render
