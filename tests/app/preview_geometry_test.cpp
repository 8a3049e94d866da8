// The Preview's geometry from the presentation's measure memo equals the geometry measured
// afresh, wrapped and unwrapped, over a table of body sizes.
#include "app/preview_geometry.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ovix::app {
namespace {

TEST(PreviewGeometry, MemoisedMeasuresGiveTheFreshGeometry) {
  std::vector<diff::DiffRow> rows;
  for (std::uint32_t i = 1; i <= 40; ++i) {
    diff::DiffRow row;
    row.kind = diff::RowKind::Context;
    row.old_number = row.new_number = i;
    row.text = std::string(i * 3 % 37, 'x') + (i % 3 == 0 ? "\t\xE6\xBC\xA2" : "") + std::string(i % 5, 'y');
    rows.push_back(std::move(row));
  }
  diff::DiffPresentation p;
  p.rows = std::make_shared<const std::vector<diff::DiffRow>>(std::move(rows));
  p.largest_line_number = 40;
  const diff::render::MeasureMemo memo(p);
  // Some sizes fit everything, some need one bar or both, and a body narrower than the gutter.
  const struct {
    std::uint16_t width, text_rows;
  } sizes[] = {{80, 50}, {80, 39}, {45, 60}, {20, 40}, {20, 200}, {9, 10}, {1, 1}, {0, 0}, {200, 3}, {20, 40}};
  for (const auto& size : sizes) {
    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.text_rows) + (wrap ? " wrapped" : ""));
      const PreviewGeometry fresh = preview_geometry(p, size.width, size.text_rows, wrap);
      EXPECT_EQ(preview_geometry(p, size.width, size.text_rows, wrap, &memo), fresh);
      EXPECT_EQ(fresh.heights != nullptr, wrap);
    }
  }
  // A memo of other rows is not used.
  diff::DiffPresentation other = p;
  other.rows = std::make_shared<const std::vector<diff::DiffRow>>(std::vector<diff::DiffRow>(3));
  EXPECT_EQ(preview_geometry(other, 20, 10, true, &memo), preview_geometry(other, 20, 10, true));
  EXPECT_EQ(preview_geometry(other, 20, 10, true).total_lines, 3u);
}

// Rows taking more lines than an offset reaches end early, wrapped or not, and the memo agrees:
// the lines counted stay within reach and the heights follow the view positions.
TEST(PreviewGeometry, ALongDiffEndsWithinReach) {
  std::vector<diff::DiffRow> rows(70000);
  for (auto& row : rows) {
    row.file = 1;
    row.kind = diff::RowKind::Added;
    row.text = std::string(50, 'a');
  }
  rows.back() = diff::DiffRow{};
  rows.back().kind = diff::RowKind::Notice;
  rows.back().text = "\u2026 patch truncated at 4194304 bytes";
  diff::DiffPresentation p;
  p.rows = std::make_shared<const std::vector<diff::DiffRow>>(std::move(rows));
  const diff::render::MeasureMemo memo(p);
  const struct {
    bool wrap;
    // The gutter takes 6 and the bar 1: at 46 columns a row takes 2 lines, the longest cut notice
    // 2 and the truncation notice 1.
    std::uint16_t width;
    std::size_t shown;
  } cases[] = {{false, 80, 65533}, {true, 80, 65533}, {true, 46, (65535 - 2 - 1) / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.wrap ? " wrapped" : ""));
    const PreviewGeometry g = preview_geometry(p, c.width, 20, c.wrap);
    EXPECT_EQ(preview_geometry(p, c.width, 20, c.wrap, &memo), g);
    ASSERT_TRUE(g.cut.has_value());
    EXPECT_EQ(g.cut->shown, c.shown);
    EXPECT_EQ(g.cut->closing, 1u);
    EXPECT_EQ(g.cut->hidden, 69999 - c.shown);
    EXPECT_LE(g.total_lines, diff::render::kReachableLines);
    if (c.wrap) {
      EXPECT_EQ(g.heights->size(), c.shown + 2);
    }
  }
}

}  // namespace
}  // namespace ovix::app
