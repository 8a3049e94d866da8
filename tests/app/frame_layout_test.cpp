/*
 * Checks the geometry split_pane_rects derives from a terminal size and a LayoutInputs. The size
 * picks the mode and the header, body, status and footer bands; the route and preview focus then
 * pick which panes get the body, and header and search lines reduce the list rows left inside the
 * borders. Each call gets all its state through its arguments, so the tables can vary one input at
 * a time. Expected rectangles are written as x, y, width, height.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame_layout.hpp"

namespace ovix::app {
namespace {

using tui::Rect;

// The cases sit on both sides of each limit: below 36 columns or 8 rows is Tiny, and Split needs
// at least 96 columns and 18 rows together. A large width can't make up for a low height: 200x17
// stays Single.
TEST(FrameLayout, ModeFollowsTheTerminalSize) {
  struct Case {
    std::uint16_t width, height;
    LayoutMode mode;
  } cases[] = {
      {35, 24, LayoutMode::Tiny},    {120, 7, LayoutMode::Tiny},    {36, 8, LayoutMode::Single},
      {95, 40, LayoutMode::Single},  {200, 17, LayoutMode::Single}, {96, 18, LayoutMode::Split},
      {100, 20, LayoutMode::Split},  {0, 0, LayoutMode::Tiny},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(split_pane_rects(c.width, c.height, {}).mode, c.mode) << c.width << "x" << c.height;
  }
}

// As height grows, rows go to the header first, then the footer, the status and last the body.
// From four rows on the body takes all that is left: 24 - 3 = 21. A band without a row keeps its
// full width and has height 0.
TEST(FrameLayout, BandsGrowRowByRow) {
  struct Case {
    std::uint16_t height;
    Rect header, body, status, footer;
  } cases[] = {
      {0, {0, 0, 50, 0}, {0, 0, 50, 0}, {0, 0, 50, 0}, {0, 0, 50, 0}},
      {1, {0, 0, 50, 1}, {0, 1, 50, 0}, {0, 1, 50, 0}, {0, 1, 50, 0}},
      {2, {0, 0, 50, 1}, {0, 1, 50, 0}, {0, 1, 50, 0}, {0, 1, 50, 1}},
      {3, {0, 0, 50, 1}, {0, 1, 50, 0}, {0, 1, 50, 1}, {0, 2, 50, 1}},
      {4, {0, 0, 50, 1}, {0, 1, 50, 1}, {0, 2, 50, 1}, {0, 3, 50, 1}},
      {24, {0, 0, 50, 1}, {0, 1, 50, 21}, {0, 22, 50, 1}, {0, 23, 50, 1}},
  };
  for (const auto& c : cases) {
    FrameLayout l = split_pane_rects(50, c.height, {});
    EXPECT_EQ(l.header, c.header) << c.height;
    EXPECT_EQ(l.body, c.body) << c.height;
    EXPECT_EQ(l.status, c.status) << c.height;
    EXPECT_EQ(l.footer, c.footer) << c.height;
  }
  // The body is empty at this height, so taking off its borders must give 0 rows and not wrap
  // below zero.
  FrameLayout three = split_pane_rects(100, 3, {});
  EXPECT_EQ(three.changes_visible_rows, 0);
  EXPECT_EQ(three.history_visible_rows, 0);
  EXPECT_EQ(three.context_visible_rows, 0);
}

// Tabs as (x, width); every tab is one row high at the top.
std::vector<std::pair<std::uint16_t, std::uint16_t>> tabs_of(const FrameLayout& l) {
  std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
  for (const auto& t : l.tabs) {
    EXPECT_TRUE(t.has_value());
    // A missing tab is already reported above; skipping it avoids reading an empty optional and
    // leaves the list too short to match.
    if (!t) continue;
    EXPECT_EQ(t->y, 0);
    EXPECT_EQ(t->height, 1);
    out.emplace_back(t->x, t->width);
  }
  return out;
}

// The tabs have 16 columns less than the terminal. Their widths step down at 80, 68 and 40
// columns, and one-column gaps appear only when at least five columns are spare. At width 84, 84 -
// 16 = 68 is four more than the sum of 64, so there are no gaps; at 85 there are.
TEST(FrameLayout, TabsKeepTheirNaturalWidthsWhileTheyFit) {
  using Tabs = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
  struct Case {
    std::uint16_t width;
    Tabs tabs;
  } cases[] = {
      // Exactly the natural sum: no gaps.
      {80, {{0, 11}, {11, 11}, {22, 12}, {34, 8}, {42, 11}, {53, 11}}},
      // Five columns to spare: a gap after each tab.
      {85, {{0, 11}, {12, 11}, {24, 12}, {37, 8}, {46, 11}, {58, 11}}},
      {75, {{0, 9}, {10, 9}, {20, 10}, {31, 6}, {38, 9}, {48, 9}}},
      {60, {{0, 4}, {5, 4}, {10, 4}, {15, 4}, {20, 4}, {25, 4}}},
      // 22 columns for a sum of 18: natural widths, too few to spare for gaps.
      {38, {{0, 3}, {3, 3}, {6, 3}, {9, 3}, {12, 3}, {15, 3}}},
      // 23 columns: exactly five to spare, so the gaps come back.
      {39, {{0, 3}, {4, 3}, {8, 3}, {12, 3}, {16, 3}, {20, 3}}},
      // The bottom of each band fits its natural sum exactly; four to spare is not enough for gaps.
      {68, {{0, 9}, {9, 9}, {18, 10}, {28, 6}, {34, 9}, {43, 9}}},
      {40, {{0, 4}, {4, 4}, {8, 4}, {12, 4}, {16, 4}, {20, 4}}},
      {84, {{0, 11}, {11, 11}, {22, 12}, {34, 8}, {42, 11}, {53, 11}}},
  };
  for (const auto& c : cases) EXPECT_EQ(tabs_of(split_pane_rects(c.width, 24, {})), c.tabs) << c.width;
}

TEST(FrameLayout, TinyHasOnePaneAndNoTabs) {
  LayoutInputs in;
  // Tags is shown in the Context pane, so that pane gets the whole body.
  in.route = Route::Tags;
  FrameLayout l = split_pane_rects(30, 24, in);
  for (const auto& t : l.tabs) EXPECT_FALSE(t.has_value());
  EXPECT_EQ(l.pane(Pane::Context), l.body);
  EXPECT_FALSE(l.pane(Pane::Preview));
  EXPECT_EQ(l.context_visible_rows, 0);

  // Focusing the Preview replaces the route's pane, since Tiny has room for one.
  in.preview_focused = true;
  l = split_pane_rects(30, 24, in);
  EXPECT_EQ(l.pane(Pane::Preview), l.body);
  EXPECT_FALSE(l.pane(Pane::Context));
}

TEST(FrameLayout, SingleShowsTheFocusedPaneWithItsListRows) {
  struct Case {
    Route route;
    LayoutInputs in;
    Pane shown;
    // List rows expected per pane; panes that aren't shown have 0. For Remotes, 19 rows less 5
    // header lines and 1 search line leave 13.
    std::uint16_t changes, history, context;
  };
  auto with = [](Route r, std::uint16_t ch, std::uint16_t hh, std::uint16_t ctx, std::uint16_t cs, bool preview) {
    LayoutInputs in;
    in.route = r;
    in.changes_header_lines = ch;
    in.history_header_lines = hh;
    in.context_header_lines = ctx;
    in.context_search_lines = cs;
    in.preview_focused = preview;
    return in;
  };
  // 80x24: body of 21 rows, 19 inside the borders.
  Case cases[] = {
      {Route::Changes, with(Route::Changes, 0, 0, 3, 0, false), Pane::Changes, 19, 0, 0},
      {Route::Changes, with(Route::Changes, 1, 0, 3, 0, false), Pane::Changes, 18, 0, 0},
      {Route::History, with(Route::History, 1, 1, 3, 0, false), Pane::History, 0, 18, 0},
      {Route::Remotes, with(Route::Remotes, 0, 0, 5, 1, false), Pane::Context, 0, 0, 13},
      {Route::Stashes, with(Route::Stashes, 0, 0, 2, 0, false), Pane::Context, 0, 0, 17},
      {Route::History, with(Route::History, 0, 0, 3, 0, true), Pane::Preview, 0, 0, 0},
  };
  for (const auto& c : cases) {
    FrameLayout l = split_pane_rects(80, 24, c.in);
    ASSERT_EQ(l.mode, LayoutMode::Single);
    // Exactly one pane may have a rectangle, so the others are checked to be absent too.
    for (std::size_t p = 0; p < kPaneCount; ++p) {
      EXPECT_EQ(l.panes[p].has_value(), p == static_cast<std::size_t>(c.shown)) << p;
    }
    EXPECT_EQ(l.pane(c.shown), l.body);
    EXPECT_EQ(l.changes_visible_rows, c.changes);
    EXPECT_EQ(l.history_visible_rows, c.history);
    EXPECT_EQ(l.context_visible_rows, c.context);
  }
  // Header lines beyond the body leave no rows rather than wrapping around.
  EXPECT_EQ(split_pane_rects(80, 9, with(Route::Branches, 0, 0, 5, 1, false)).context_visible_rows, 0);
}

// The natural width is held between 12 and half the terminal. An override may go past half, but
// stops where the Preview would drop below 12: 95 becomes 100 - 12 = 88.
TEST(FrameLayout, SplitWidthFollowsNaturalWidthOverrideAndLimits) {
  struct Case {
    std::uint16_t width;
    std::uint16_t natural;
    std::optional<std::uint16_t> override_width;
    std::uint16_t master;
  } cases[] = {
      {100, 70, std::nullopt, 50},  // half the terminal at most
      {100, 5, std::nullopt, 12},   // never below 12
      {100, 30, std::nullopt, 30},
      {100, 70, 95, 88},            // the Preview keeps 12
      {100, 70, 3, 12},
      {100, 70, 40, 40},            // the override wins over the natural width
      {200, 65535, std::nullopt, 100},
  };
  for (const auto& c : cases) {
    LayoutInputs in;
    in.route = Route::History;
    in.natural_master_width = c.natural;
    in.split_override = c.override_width;
    FrameLayout l = split_pane_rects(c.width, 20, in);
    ASSERT_EQ(l.mode, LayoutMode::Split);
    EXPECT_EQ(l.pane(Pane::History), (Rect{0, 1, c.master, 17})) << c.natural;
    // The Preview starts where the master ends, so the two widths always add up to the terminal's.
    EXPECT_EQ(l.pane(Pane::Preview), (Rect{c.master, 1, static_cast<std::uint16_t>(c.width - c.master), 17}));
    EXPECT_FALSE(l.pane(Pane::Changes));
    EXPECT_FALSE(l.pane(Pane::Context));
    EXPECT_EQ(l.history_visible_rows, 15);
  }
}

// Unlike in Single, focus doesn't hide the master here, so its rows still count: a body of 17 less
// 2 for borders and 1 header line is 14.
TEST(FrameLayout, SplitWithThePreviewFocusedStillCountsTheMasterRows) {
  LayoutInputs in;
  in.route = Route::Changes;
  in.preview_focused = true;
  in.changes_header_lines = 1;
  FrameLayout l = split_pane_rects(100, 20, in);
  EXPECT_TRUE(l.pane(Pane::Changes));
  EXPECT_TRUE(l.pane(Pane::Preview));
  EXPECT_EQ(l.changes_visible_rows, 14);
}

// At the 16-bit maximum, sums of positions and sizes must not wrap.
TEST(FrameLayout, WidestTerminalSaturates) {
  LayoutInputs in;
  in.natural_master_width = 65535;
  FrameLayout l = split_pane_rects(65535, 65535, in);
  EXPECT_EQ(l.pane(Pane::Changes)->width, 32767);
  // The master's 32767 and the Preview's 32768 columns end exactly at 65535, the largest value
  // that fits.
  EXPECT_EQ(l.pane(Pane::Preview)->right(), 65535);
  EXPECT_EQ(l.footer, (Rect{0, 65534, 65535, 1}));
  // 65535 less three band rows and two border rows.
  EXPECT_EQ(l.changes_visible_rows, 65530);
}

}  // namespace
}  // namespace ovix::app
