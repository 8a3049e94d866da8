/*
 * Builds small hit maps by hand and checks which entry a point resolves to. A click goes to the
 * highest layer holding the point, with ties going to the later entry, while a wheel query passes
 * over entries that take no wheel and ends in a pane, a block or the focused pane. Both queries
 * carry the generation of the map they were aimed at, and a mismatch is answered as stale. The
 * rest pins the edges of containment at 16 bits and the distinctness of names.
 */
#include "ui/hit_map.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ovix::ui {
namespace {

using Click = ClickResolution::Outcome;
using Wheel = WheelResolution::Outcome;

// Puts the layer ahead of the two flags so that they can be defaulted; HitEntry itself takes it
// last. The scrollbar geometry stays empty.
HitEntry entry(HitTarget target, tui::Rect rect, std::uint8_t layer, bool clickable = true, bool wheel = false) {
  return {std::move(target), rect, std::nullopt, clickable, wheel, layer};
}

HitTarget pane(app::Pane p) { return HitTarget{HitTarget::PaneArea{p}}; }

TEST(HitMapTest, HighestLayerThenLaterEntryWins) {
  HitMap map;
  map.generation = 7;
  map.entries = {
      entry(pane(app::Pane::Changes), {0, 0, 10, 10}, 1, true, true),         // 0
      entry(HitTarget{HitTarget::Branch{"refs/heads/a"}}, {0, 2, 10, 1}, 3),  // 1
      entry(HitTarget{HitTarget::Branch{"refs/heads/b"}}, {0, 2, 10, 1}, 3),  // 2: same layer, later
      entry(HitTarget{HitTarget::StashToggle{}}, {0, 2, 2, 1}, 4),            // 3: higher layer
      entry(HitTarget{HitTarget::Tag{"refs/tags/t"}}, {0, 5, 10, 1}, 3),      // 4
      entry(pane(app::Pane::History), {0, 5, 10, 1}, 1),                      // 5: later but lower
  };
  struct Case {
    std::uint16_t x, y;
    ClickResolution expected;
  };
  // At (5, 2) entries 1 and 2 tie on layer 3 and the later one wins. Entry 3 is two columns wide,
  // so it takes x = 1 but not x = 5. Right edges are exclusive: x = 10 is outside a rect of width
  // 10 at 0.
  for (const Case& k : {
           Case{5, 2, {Click::Hit, 2}},
           Case{1, 2, {Click::Hit, 3}},
           Case{5, 5, {Click::Hit, 4}},
           Case{5, 9, {Click::Hit, 0}},
           Case{10, 2, {Click::Nothing, std::nullopt}},
       }) {
    EXPECT_EQ(map.resolve_click(7, k.x, k.y), k.expected) << k.x << "," << k.y;
  }
  // The same point hits entry 2 under generation 7. An older number and a newer one are both
  // stale.
  EXPECT_EQ(map.resolve_click(6, 5, 2), (ClickResolution{Click::Stale, std::nullopt}));
  EXPECT_EQ(map.resolve_wheel(8, 5, 2), (WheelResolution{Wheel::Stale, std::nullopt}));
}

TEST(HitMapTest, AModalAreaAbsorbsClicksAndWheels) {
  HitMap map;
  map.entries = {
      entry(pane(app::Pane::Changes), {0, 0, 40, 20}, 1, true, true),
      entry(HitTarget{HitTarget::Modal{}}, {0, 0, 40, 20}, 9, false),
      entry(HitTarget{HitTarget::Button{ButtonId::DialogConfirm}}, {10, 10, 8, 1}, 10),
      // The palette: its area above the dialog, a command row above its area.
      entry(HitTarget{HitTarget::Modal{}}, {20, 2, 10, 5}, 20, false),
      entry(HitTarget{HitTarget::Command{app::PaletteCommand::Fetch}}, {21, 3, 8, 1}, 21),
  };
  // An absorbed click still names the entry that stopped it, here the modal at index 1, because
  // that entry is on top and not clickable.
  EXPECT_EQ(map.resolve_click(0, 2, 2), (ClickResolution{Click::Absorbed, 1}));
  EXPECT_EQ(map.resolve_click(0, 11, 10), (ClickResolution{Click::Hit, 2}));
  EXPECT_EQ(map.resolve_click(0, 22, 3), (ClickResolution{Click::Hit, 4}));
  // The pane beneath never scrolls under an overlay, not even under a palette row.
  EXPECT_EQ(map.resolve_wheel(0, 2, 2).outcome, Wheel::Blocked);
  // The topmost entry here is the command on layer 21, which takes no wheel. The search must stop
  // at the modal below it instead of falling through to the pane on layer 1.
  EXPECT_EQ(map.resolve_wheel(0, 22, 3).outcome, Wheel::Blocked);
  EXPECT_EQ(map.resolve_wheel(0, 39, 19).outcome, Wheel::Blocked);
  EXPECT_EQ(map.resolve_wheel(0, 40, 0), (WheelResolution{Wheel::Focused, std::nullopt}));
}

TEST(HitMapTest, WheelNamesThePaneOfTheTopmostWheelTarget) {
  HitMap map;
  const ScrollbarGeometry geometry{{39, 1, 1, 10}, {39, 1, 1, 2}, 30, 10};
  map.entries = {
      entry(pane(app::Pane::Changes), {0, 0, 40, 20}, 1, true, true),
      entry(pane(app::Pane::Preview), {40, 0, 40, 20}, 1, true, true),
      entry(HitTarget{HitTarget::Change{}}, {1, 1, 38, 1}, 2),  // not a wheel target
      {HitTarget{HitTarget::Scrollbar{true, app::Pane::History, 0}}, {39, 1, 1, 10}, geometry, true, true, 3},
  };
  // The Change row on layer 2 covers this point but takes no wheel, so the pane beneath it
  // answers.
  EXPECT_EQ(map.resolve_wheel(0, 5, 1), (WheelResolution{Wheel::Pane, app::Pane::Changes}));
  EXPECT_EQ(map.resolve_wheel(0, 45, 1), (WheelResolution{Wheel::Pane, app::Pane::Preview}));
  // The scrollbar lies over Changes but carries History, and the pane named in its target is the
  // one reported.
  EXPECT_EQ(map.resolve_wheel(0, 39, 5), (WheelResolution{Wheel::Pane, app::Pane::History}));
  EXPECT_EQ(map.resolve_wheel(0, 5, 25), (WheelResolution{Wheel::Focused, std::nullopt}));
}

TEST(HitMapTest, ContainmentSaturatesAndEmptyEntriesContainNothing) {
  struct Case {
    tui::Rect rect;
    std::uint16_t x, y;
    bool inside;
  };
  // 65530 + 100 is 65630, which is cut to 65535 and stays exclusive: 65534 is inside, 65535 is
  // not. Wrapping at 16 bits would give an end of 94 and lose the whole rect. A rect starting at
  // 65535 is therefore empty.
  for (const Case& k : {
           Case{{0, 0, 0, 5}, 0, 0, false},
           Case{{3, 3, 5, 0}, 3, 3, false},
           Case{{65530, 0, 100, 1}, 65534, 0, true},  // reaches past the last column: ends at 65535
           Case{{65530, 0, 100, 1}, 65535, 0, false},
           Case{{65535, 65535, 1, 1}, 65535, 65535, false},
           Case{{2, 2, 3, 3}, 4, 4, true},
           Case{{2, 2, 3, 3}, 5, 4, false},
       }) {
    HitMap map;
    map.entries = {entry(HitTarget{HitTarget::PaneDivider{}}, k.rect, 5)};
    EXPECT_EQ(map.resolve_click(0, k.x, k.y).outcome, k.inside ? Click::Hit : Click::Nothing)
        << k.rect.x << "," << k.rect.y << " " << k.rect.width << "x" << k.rect.height << " at " << k.x << "," << k.y;
  }
}

TEST(HitMapTest, KindAndButtonNamesAreDistinct) {
  std::set<std::string_view> kinds;
  // The cast relies on enumerators running from 0 without gaps. Two kinds sharing a name would
  // leave the set smaller than the count.
  for (std::size_t i = 0; i < kHitKindCount; ++i) kinds.insert(hit_kind_name(static_cast<HitTarget::Kind>(i)));
  EXPECT_EQ(kinds.size(), kHitKindCount);
  EXPECT_EQ(hit_kind_name(HitTarget::Kind::Pane), "pane");
  EXPECT_EQ(hit_kind_name(HitTarget::Kind::ContextTab), "context-tab");
  EXPECT_EQ(hit_kind_name(HitTarget::Kind::PaneDivider), "pane-divider");
  EXPECT_EQ(hit_kind_name(HitTarget::Kind::CommandBar), "command-bar");
  EXPECT_EQ(hit_kind_name(HitTarget::Kind::Modal), "modal");
  std::set<std::string_view> buttons;
  for (std::size_t i = 0; i < kButtonCount; ++i) buttons.insert(button_name(static_cast<ButtonId>(i)));
  EXPECT_EQ(buttons.size(), kButtonCount);
  EXPECT_EQ(button_name(ButtonId::TrustBadge), "TrustBadge");
}

}  // namespace
}  // namespace ovix::ui
