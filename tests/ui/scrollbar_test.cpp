/*
 * Checks where a scrollbar's thumb lies in its track and what drawing one leaves in the cell
 * buffer and in the list of hit entries. The first test asks scrollbar_geometry alone; the others
 * call render_scrollbar and then read the buffer and the list it was given. In the drawn case the
 * track entry comes first and the thumb entry second.
 */
#include "ui/scrollbar.hpp"

#include <gtest/gtest.h>

#include "support/virtual_screen.hpp"
#include "theme/role_style.hpp"

namespace ovix::ui {
namespace {

// The expected thumbs fit a length of track * viewport / (content + viewport), rounded down and at
// least 1, and a start of offset * (track - thumb) / content. For 30, 15, 10 on ten rows that is
// 100 / 40 = 2 and 15 * 8 / 30 = 4.
TEST(ScrollbarTest, ThumbSizeAndPlace) {
  struct Case {
    std::uint16_t content, offset, viewport;
    tui::Rect area;
    tui::Rect thumb;
  };
  const tui::Rect column{5, 0, 1, 10};
  for (const Case& k : {
           Case{30, 30, 10, column, {5, 8, 1, 2}},
           Case{30, 15, 10, column, {5, 4, 1, 2}},
           Case{30, 0, 10, column, {5, 0, 1, 2}},
           Case{30, 500, 10, column, {5, 8, 1, 2}},  // beyond the content: drawn at the end
           Case{1, 0, 10, column, {5, 0, 1, 9}},
           Case{1, 1, 10, column, {5, 1, 1, 9}},
           Case{65535, 0, 10, column, {5, 0, 1, 1}},
           Case{65535, 65535, 10, column, {5, 9, 1, 1}},
           Case{5, 0, 0, column, {5, 0, 1, 1}},        // viewport 0 sized as 1
           Case{10, 10, 10, {0, 3, 20, 1}, {10, 3, 10, 1}},  // horizontal
       }) {
    // The flag is true for a one-column area, so the 20 by 1 area is the one case run as
    // horizontal.
    ScrollbarSpec spec{k.area.width == 1, app::Pane::Changes, k.area, k.content, k.offset, k.viewport};
    const auto geometry = scrollbar_geometry(spec);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->thumb, k.thumb) << k.content << " " << k.offset << " " << k.viewport;
    EXPECT_EQ(geometry->track, k.area);
    EXPECT_EQ(geometry->viewport, k.viewport);  // as passed
  }
}

TEST(ScrollbarTest, DrawsTrackAndThumbAndRecordsBoth) {
  tui::Buffer buf({0, 0, 3, 10});
  HitEntries hits;
  const theme::Theme theme;
  render_scrollbar(buf, theme, hits, {true, app::Pane::History, {1, 0, 1, 10}, 30, 15, 10});
  std::string column;
  for (std::uint16_t y = 0; y < 10; ++y) column += buf.cell(1, y)->symbol;
  EXPECT_EQ(column, "\u2502\u2502\u2502\u2502\u2503\u2503\u2502\u2502\u2502\u2502");
  EXPECT_EQ(buf.cell(1, 4)->fg, theme::role_style(theme, theme::StyleRole::ScrollThumb).fg);
  ASSERT_EQ(hits.size(), 2u);
  // The last field tells the entries apart: 0 for the track, 1 for the thumb, which lies over it
  // on a higher layer.
  EXPECT_EQ(hits[0].target, (HitTarget{HitTarget::Scrollbar{true, app::Pane::History, 0}}));
  EXPECT_EQ(hits[0].rect, (tui::Rect{1, 0, 1, 10}));
  EXPECT_EQ(hits[0].layer, 3);
  EXPECT_EQ(hits[1].target, (HitTarget{HitTarget::Scrollbar{true, app::Pane::History, 1}}));
  EXPECT_EQ(hits[1].rect, (tui::Rect{1, 4, 1, 2}));
  EXPECT_EQ(hits[1].layer, 4);
  EXPECT_TRUE(hits[1].wheel_target);
  EXPECT_EQ(hits[0].scrollbar, hits[1].scrollbar);
  EXPECT_EQ(test::buffer_row(buf, 0), " \u2502 ");
}

TEST(ScrollbarTest, NothingToScrollOrNoRoomRecordsNothing) {
  tui::Buffer buf({0, 0, 3, 3});
  HitEntries hits;
  render_scrollbar(buf, theme::Theme{}, hits, {true, app::Pane::Changes, {0, 0, 1, 3}, 0, 0, 3});
  render_scrollbar(buf, theme::Theme{}, hits, {true, app::Pane::Changes, {0, 0, 1, 0}, 5, 0, 3});
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(test::buffer_row(buf, 0), "   ");
}

// Column 65535 plus width 1 would end at 65536, more than 16 bits hold, so the expected width is
// 0.
TEST(ScrollbarTest, AnAreaAtTheLastColumnStillRecordsBothEntries) {
  tui::Buffer buf({0, 0, 3, 3});
  HitEntries hits;
  render_scrollbar(buf, theme::Theme{}, hits, {true, app::Pane::Changes, {65535, 0, 1, 10}, 30, 0, 10});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].rect.width, 0);
  EXPECT_EQ(hits[1].rect.height, 2);
}

}  // namespace
}  // namespace ovix::ui
