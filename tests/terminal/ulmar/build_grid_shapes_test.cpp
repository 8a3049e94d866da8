// The shapes under a frame: from hand-made hit entries for the rules, and from frames the renderer
// drew for the layers it really uses.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/palette_command.hpp"
#include "support/app_harness.hpp"
#include "support/frame_capture.hpp"
#include "support/git_repo.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "terminal/ulmar/grid_shapes.hpp"
#include "theme/terminal_palette.hpp"
#include "theme/theme.hpp"

namespace ovix::terminal::ulmar {
namespace {

using theme::StyleRole;
using ui::ButtonId;
using ui::HitEntry;
using ui::HitTarget;

// The parse result is dereferenced without a check, so the name has to be one that parse_theme
// accepts. Expected colours below are looked up in this same theme, not written as literals.
const theme::Theme kTheme = *theme::parse_theme("everforest-dark-hard", theme::ColorDepth::TrueColor);

// Fills HitEntry by position, so a change in its member order has to be followed here. Tests vary
// the target, the rectangle and the layer; the default layer 2 lies under the modal layers 5 and 9
// used further down.
HitEntry entry(HitTarget::Value value, tui::Rect rect, std::uint8_t layer = 2) {
  return HitEntry{HitTarget{std::move(value)}, rect, std::nullopt, true, false, layer};
}

// "x,y,w,h r=a:b:c:d #rrggbb overlay|replace" with the numbers as the frame writes them.
std::string number(float v) {
  // A finite number gets a dot and three decimals here, so trimming zeros stops at the dot at the
  // latest and spares the whole part: 9.700 becomes 9.7, while 10.000 becomes "10." and then 10.
  // Rounding also hides float noise in sums such as 11 + 0.15.
  std::string t = fmt::format("{:.3f}", v);
  t.erase(t.find_last_not_of('0') + 1);
  if (t.back() == '.') t.pop_back();
  return t;
}

// A shape without a colour prints as "fg", the word the encoded frame uses for it too.
std::string hex(const std::optional<tui::Rgb>& color) {
  return color ? fmt::format("#{:02x}{:02x}{:02x}", color->r, color->g, color->b) : "fg";
}
// Goes through shape_color, so an expected string names a role and stays right if the theme's
// colours change.
std::string hex(StyleRole role) { return hex(shape_color(kTheme, role)); }

std::string text(const GridShape& s) {
  return number(s.x) + "," + number(s.y) + "," + number(s.width) + "," + number(s.height) + " r=" + number(s.radii[0]) +
         ":" + number(s.radii[1]) + ":" + number(s.radii[2]) + ":" + number(s.radii[3]) + " " + hex(s.color) +
         (s.overlay ? " overlay" : " replace");
}

// Keeps the order of the shapes, so comparing two lists also checks which shape comes before
// which.
std::vector<std::string> texts(const std::vector<GridShape>& shapes) {
  std::vector<std::string> out;
  for (const auto& s : shapes) out.push_back(text(s));
  return out;
}

// Ten entries give nine shapes: the command bar button gives two, the Preview toggle and the pane
// area none, each other entry one.
TEST(BuildGridShapes, EachKindGetsItsShapes) {
  app::AppSnapshot snapshot;
  // Focus makes the Changes tab the active one, which shows in both its colour and its larger
  // radii: 0.8 and 0.25 against 0.65 and 0.2 for the other tabs.
  snapshot.view.focused_pane = app::Pane::Changes;
  const std::vector<HitEntry> entries = {
      entry(HitTarget::Tab{app::Pane::Changes}, {0, 0, 10, 1}),
      entry(HitTarget::Tab{app::Pane::History}, {11, 0, 10, 1}),
      entry(HitTarget::ContextTabArea{app::ContextTab::Tags}, {22, 0, 6, 1}),
      entry(HitTarget::Button{ButtonId::QuitBadge}, {70, 0, 4, 1}),
      entry(HitTarget::Button{ButtonId::DiffWrap}, {60, 5, 4, 1}),  // a Preview toggle: nothing
      entry(HitTarget::CommandBar{app::PaletteCommand::Quit}, {2, 23, 8, 1}, 3),
      entry(HitTarget::Scrollbar{true, app::Pane::Changes, 0}, {39, 2, 1, 10}),
      entry(HitTarget::Scrollbar{true, app::Pane::Changes, 1}, {39, 4, 1, 3}),
      entry(HitTarget::Scrollbar{false, app::Pane::Preview, 1}, {41, 20, 6, 1}),
      entry(HitTarget::PaneArea{app::Pane::Changes}, {0, 1, 40, 20}),  // other kinds: nothing
  };
  // The key part spans the key's text plus two cells, less a 0.12 margin on both sides. A
  // one-character key gives 1 + 2 - 0.24 = 2.76, which the expected string builds as size + 1
  // followed by ".76". Taking the key from the command table keeps this true if the binding
  // changes.
  const auto key = app::command_info(app::PaletteCommand::Quit).key;
  // Shapes come out in entry order, and a button's fill comes before its key part, which covers
  // the left end of it. Insets shrink the cell rectangle: a tab at x 11, 10 wide, becomes 11.15
  // and 10 - 0.3 = 9.7. For scrollbars the first target field swaps the axes of the insets, so the
  // wide margin lies across the bar: 0.28 for the track, 0.18 for the thumb.
  EXPECT_EQ(texts(build_grid_shapes(snapshot, entries, kTheme)),
            (std::vector<std::string>{
                "0.15,0.1,9.7,0.8 r=0.8:0.8:0.25:0.25 " + hex(StyleRole::TabActive) + " overlay",
                "11.15,0.1,9.7,0.8 r=0.65:0.65:0.2:0.2 " + hex(StyleRole::Tab) + " overlay",
                "22.15,0.1,5.7,0.8 r=0.65:0.65:0.2:0.2 " + hex(StyleRole::Tab) + " overlay",
                "70.15,0.12,3.7,0.76 r=0.7:0.7:0.7:0.7 " + hex(StyleRole::KeyBadge) + " overlay",
                "2.12,23.12,7.76,0.76 r=0.2:0.2:0.2:0.2 " + hex(StyleRole::HintFill) + " overlay",
                "2.12,23.12," + std::to_string(key.size() + 1) + ".76,0.76 r=0.2:0:0:0.2 " +
                    hex(StyleRole::HintKeyFill) + " overlay",
                "39.28,2.05,0.44,9.9 r=1:1:1:1 " + hex(StyleRole::SolidFill) + " replace",
                "39.18,4.05,0.64,2.9 r=1:1:1:1 " + hex(StyleRole::ScrollThumb) + " replace",
                "41.05,20.18,5.9,0.64 r=1:1:1:1 " + hex(StyleRole::ScrollThumb) + " replace",
            }));
}

// Focus on a pane with a tab decides by itself, whatever the preview source says. With the Preview
// focused, the source decides instead, and for Context on either side the selected context tab
// picks between Branches and Tags.
TEST(BuildGridShapes, TheActiveTabFollowsTheFocusAndThePreviewSource) {
  struct Case {
    app::Pane focused;
    app::PreviewSource source;
    app::ContextTab tab;
    std::vector<bool> active;  // Changes, History, Branches, Tags
  } cases[] = {
      {app::Pane::History, app::PreviewSource::Changes, app::ContextTab::Branches, {false, true, false, false}},
      {app::Pane::Preview, app::PreviewSource::History, app::ContextTab::Branches, {false, true, false, false}},
      {app::Pane::Preview, app::PreviewSource::Changes, app::ContextTab::Tags, {true, false, false, false}},
      {app::Pane::Preview, app::PreviewSource::Context, app::ContextTab::Tags, {false, false, false, true}},
      {app::Pane::Context, app::PreviewSource::Changes, app::ContextTab::Branches, {false, false, true, false}},
  };
  // Each case starts from a fresh snapshot, so no focus or source carries over from the row
  // before.
  for (const auto& c : cases) {
    app::AppSnapshot snapshot;
    snapshot.view.focused_pane = c.focused;
    snapshot.view.preview_pane.source = c.source;
    snapshot.view.context_pane.tab = c.tab;
    const std::vector<HitEntry> entries = {
        entry(HitTarget::Tab{app::Pane::Changes}, {0, 0, 4, 1}),
        entry(HitTarget::Tab{app::Pane::History}, {5, 0, 4, 1}),
        entry(HitTarget::ContextTabArea{app::ContextTab::Branches}, {10, 0, 4, 1}),
        entry(HitTarget::ContextTabArea{app::ContextTab::Tags}, {15, 0, 4, 1}),
    };
    std::vector<bool> active;
    // The first radius tells the active tab (0.8) from the others (0.65). Each tab gives one shape
    // in entry order, so the flags line up with the four columns; a missing shape would shorten
    // the list and fail the comparison.
    for (const auto& s : build_grid_shapes(snapshot, entries, kTheme)) active.push_back(s.radii[0] == 0.8F);
    EXPECT_EQ(active, c.active) << static_cast<int>(c.focused) << " " << static_cast<int>(c.source);
  }
}

TEST(BuildGridShapes, DuplicatesEmptyEntriesModalLayersAndTheLimit) {
  app::AppSnapshot snapshot;
  const HitEntry badge = entry(HitTarget::Button{ButtonId::HelpBadge}, {60, 0, 4, 1});
  // The same rectangle and layer once; another layer counts again; no width, no shape.
  auto shapes = build_grid_shapes(
      snapshot,
      std::vector<HitEntry>{badge, badge, entry(HitTarget::Button{ButtonId::HelpBadge}, {60, 0, 4, 1}, 3),
                            entry(HitTarget::Button{ButtonId::HelpBadge}, {50, 0, 0, 1})},
      kTheme);
  // Of the four entries, the repeated badge and the one of width 0 drop out, which leaves the
  // badge on layer 2 and the one on layer 3.
  EXPECT_EQ(shapes.size(), 2U);

  // Everything at or under the topmost modal layer is covered; a button's key part is capped by
  // its width.
  shapes = build_grid_shapes(snapshot,
                             std::vector<HitEntry>{badge, entry(HitTarget::Modal{}, {0, 0, 80, 24}, 5),
                                                   entry(HitTarget::Modal{}, {0, 0, 80, 24}, 9),
                                                   entry(HitTarget::Button{ButtonId::PushCancel}, {10, 9, 3, 1}, 9),
                                                   entry(HitTarget::Button{ButtonId::PushCancel}, {10, 10, 3, 1}, 10)},
                             kTheme);
  // Layer 9 is the topmost modal, so the badge on 2 and the button on 9 go and the button on 10
  // stays. Its key part is cut to the button's 3 cells, 3 - 0.24 = 2.76, so both shapes have the
  // same rectangle and differ in radii and colour.
  EXPECT_EQ(texts(shapes), (std::vector<std::string>{
                               "10.12,10.12,2.76,0.76 r=0.2:0.2:0.2:0.2 " + hex(StyleRole::HintFill) + " overlay",
                               "10.12,10.12,2.76,0.76 r=0.2:0:0:0.2 " + hex(StyleRole::HintKeyFill) + " overlay"}));

  std::vector<HitEntry> many;
  // Each badge has its own x, so none is dropped as a duplicate and the limit alone cuts the list.
  for (std::uint16_t i = 0; i < 300; ++i) many.push_back(entry(HitTarget::Button{ButtonId::QuitBadge}, {i, 1, 1, 1}));
  shapes = build_grid_shapes(snapshot, many, kTheme);
  // The encoder refuses a frame of more than 256 shapes, so the builder has to stop there. It
  // keeps the first ones: the last shape comes from i = 255, at 255 + 0.15.
  ASSERT_EQ(shapes.size(), 256U);
  EXPECT_FLOAT_EQ(shapes.back().x, 255.15F);
}

TEST(BuildGridShapes, ThemesWithoutColoursGetNone) {
  app::AppSnapshot snapshot;
  const std::vector<HitEntry> entries = {entry(HitTarget::Button{ButtonId::HelpBadge}, {60, 0, 4, 1})};
  EXPECT_TRUE(build_grid_shapes(snapshot, entries, theme::terminal_theme(theme::ColorDepth::TrueColor)).empty());
  EXPECT_TRUE(
      build_grid_shapes(snapshot, entries, *theme::parse_theme("everforest-dark-hard", theme::ColorDepth::NoColor))
          .empty());
  // The same entries with a coloured theme give a shape, which shows that the empty results above
  // come from the themes.
  EXPECT_EQ(build_grid_shapes(snapshot, entries, kTheme).size(), 1U);
}

// Frames the renderer drew: the tabs, badges and chips get shapes; with a confirmation open only
// its two buttons do, at the layer the dialog really draws them.
TEST(BuildGridShapes, FromDrawnFrames) {
  test::TempDir config_dir;
  config_dir.write("config.toml", "");
  // Points the configuration at the empty file before the harness is built, so settings on the
  // machine running the test don't change the drawn frame.
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  test::GitRepo repo;
  repo.commit_file("a.txt", "one\n", "init");
  // One commit and one uncommitted change to a tracked file give both History and Changes
  // something to draw.
  repo.sh("echo two >> a.txt");
  test::AppHarness harness(repo, 80, 24);
  auto snapshot = harness.app().snapshot();

  auto plain = test::capture_frame(snapshot, kTheme, {80, 24});
  auto shapes = build_grid_shapes(snapshot, plain.hits.entries, kTheme);
  std::size_t tabs = 0;
  std::size_t active = 0;
  std::size_t keys = 0;
  for (const auto& s : shapes) {
    // On row 0 a tab starts at y 0.1 and a badge at 0.12, so this exact comparison counts tabs and
    // leaves the badges out.
    tabs += s.y == 0.1F ? 1 : 0;
    active += s.color == shape_color(kTheme, StyleRole::TabActive) && s.radii[0] == 0.8F ? 1 : 0;
    keys += s.color == shape_color(kTheme, StyleRole::HintKeyFill) ? 1 : 0;
  }
  EXPECT_EQ(tabs, 6U) << ::testing::PrintToString(texts(shapes));
  EXPECT_EQ(active, 1U);
  // A lower bound, so the test survives when the layout shows more key hints.
  EXPECT_GE(keys, 3U);

  // Changes just the confirmation in the same snapshot, so the difference between the two frames
  // is due to the dialog.
  snapshot.view.confirmation =
      app::ConfirmationDialog{{"a.txt"},
                              {},
                              {},
                              git::mutation::ConfirmationSubject{git::mutation::ConfirmationSubject::Mutation{
                                  git::mutation::MutationKind::DiscardTrackedChanges, {}}},
                              0};
  auto dialog = test::capture_frame(snapshot, kTheme, {80, 24});
  shapes = build_grid_shapes(snapshot, dialog.hits.entries, kTheme);
  // Two buttons with a fill and a key part each make four shapes, so indexes 1 and 3 are the key
  // parts. The assertion has to stop the test on another count, as the lines below index into the
  // list.
  ASSERT_EQ(shapes.size(), 4U) << ::testing::PrintToString(texts(shapes));
  EXPECT_FLOAT_EQ(shapes[1].width, 7.0F - 0.24F);  // "Enter" and its margins
  EXPECT_FLOAT_EQ(shapes[3].width, 5.0F - 0.24F);  // "Esc"
  EXPECT_EQ(shapes[1].color, shape_color(kTheme, StyleRole::HintKeyFill));
}

}  // namespace
}  // namespace ovix::terminal::ulmar
