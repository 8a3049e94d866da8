/*
 * Draws whole frames from application snapshots and checks the result in three forms: rows as
 * text, styled cells of the buffer, and the hit map that turns a click into a target. A test fills
 * a SnapshotBuilder, or runs the application for start-up and the conflict, may edit the snapshot
 * it gets, and hands it to capture_frame with a theme and a size. At 80 by 24 the tab bar is row
 * 0, the pane fills rows 1 to 21, and the status row and footer are 22 and 23.
 */
#include "ui/frame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/palette_command.hpp"
#include "app_script/app_script.hpp"
#include "support/app_harness.hpp"
#include "support/frame_capture.hpp"
#include "support/git_repo.hpp"
#include "support/scoped_env.hpp"
#include "support/snapshot_builder.hpp"
#include "support/temp_dir.hpp"
#include "theme/role_style.hpp"
#include "tui/buffer.hpp"
#include "tui/text.hpp"
#include "ui/frame_inputs.hpp"

namespace ovix::ui {
namespace {

using test::capture_frame;
using test::FrameCapture;
using test::GitRepo;
using test::SnapshotBuilder;
using ChangeCode = git::status::ChangeCode;

// A user configuration that says nothing, so the status row shows where the user is. Frames are
// drawn from records filled in memory; only the conflict comes from a real repository, so that
// Git's own stage ids are seen to reach the screen.
class FrameTest : public ::testing::Test {
 protected:
  // The constructor body runs after the members are initialised, so OVIX_CONFIG already names the
  // file when it is written, and the file exists before a test body takes its first snapshot.
  FrameTest() { config_dir.write("config.toml", ""); }

  // Runs the application on a real repository. The snapshot is returned by value because the
  // harness is destroyed when this function ends.
  app::AppSnapshot loaded(const GitRepo& repo, std::uint16_t width = 80, std::uint16_t height = 24) {
    test::AppHarness harness(repo, width, height);
    return harness.app().snapshot();
  }

  // Must be declared before config, whose initialiser reads its path. Members are destroyed in
  // reverse order, so the directory also outlives the variable that points into it.
  test::TempDir config_dir;
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  theme::Theme theme;
};

// The entries of one kind, in drawing order.
std::vector<HitEntry> entries_of(const HitMap& map, HitTarget::Kind kind) {
  std::vector<HitEntry> out;
  for (const auto& e : map.entries) {
    if (e.target.kind() == kind) out.push_back(e);
  }
  return out;
}

// The text of row `y` between the pane's borders, trailing blanks removed.
std::string inside(const FrameCapture& c, std::uint16_t y) {
  std::string row = c.rows.at(y);
  const std::string border = "\u2502";
  // The border is one column but three bytes in UTF-8, so it is cut by its byte size.
  if (row.starts_with(border)) row.erase(0, border.size());
  if (row.ends_with(border)) row.erase(row.size() - border.size());
  // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole row is
  // erased and the result is empty.
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST_F(FrameTest, CleanRepositoryShowsTabsStatusAndFooter) {
  SnapshotBuilder repo;
  const auto c = capture_frame(repo.snapshot(), theme, {80, 24});
  EXPECT_EQ(c.rows[0], " 1 Changes  2 History  3 Branches  4 Tags  5 Remotes  6 Stashes  ? Help  q Quit");
  EXPECT_EQ(
      c.rows[1], "\u256d Changes \u00b7 main " + std::string() + [] {
        std::string line;
        // The left corner and title take 17 columns and the right corner one, which leaves 62 for
        // the rule.
        for (int i = 0; i < 80 - 18; ++i) line += "\u2500";
        return line;
      }() + "\u256e");
  EXPECT_EQ(inside(c, 2), "Working tree clean.");
  EXPECT_EQ(inside(c, 3), "Press r to refresh.");
  EXPECT_EQ(c.rows[22], " \uF111 " + repo.root().string() + " \u00b7 Changes \u00b7 main");
  // The six chips are 8, 8, 12, 10, 14 and 17 columns wide, and with five gaps they make 74.
  // Centred in 80 they start at column 3; the first chip's own leading blank is the fourth one
  // seen here.
  EXPECT_EQ(c.rows[23], "    p Pull   P Push   Enter Open   v Visual   Space Select   s Stage/Unstage");
  EXPECT_FALSE(c.cursor.has_value());
}

TEST_F(FrameTest, TinyTerminalShowsTheCompactBodyAndBothBadges) {
  SnapshotBuilder repo;
  const auto c = capture_frame(repo.size(30, 10).snapshot(), theme, {30, 10});
  EXPECT_EQ(c.rows[0], "               ? Help  q Quit");
  EXPECT_EQ(c.rows[1], "Changes");
  // The hint wraps at words: this line is 29 columns long, and "routes" would take it to 36, past
  // the 30 there are.
  EXPECT_EQ(c.rows[2], "Terminal is small; Tab cycles");
  EXPECT_EQ(c.rows[3], "routes and Esc returns.");
  EXPECT_EQ(c.rows[4], "Repository changes");
  const auto buttons = entries_of(c.hits, HitTarget::Kind::Button);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].target, (HitTarget{HitTarget::Button{ButtonId::HelpBadge}}));
  // The badges are aligned to the right edge: help covers columns 14 to 21 and quit 22 to 29.
  EXPECT_EQ(buttons[0].rect, (tui::Rect{14, 0, 8, 1}));
  EXPECT_EQ(buttons[1].rect, (tui::Rect{22, 0, 8, 1}));
  const auto panes = entries_of(c.hits, HitTarget::Kind::Pane);
  ASSERT_EQ(panes.size(), 1u);
  EXPECT_TRUE(panes[0].wheel_target);
  EXPECT_TRUE(entries_of(c.hits, HitTarget::Kind::Tab).empty());
  EXPECT_FALSE(c.rows[8].empty());  // the status row
}

TEST_F(FrameTest, BadgesShrinkWithTheWidth) {
  const auto snapshot = SnapshotBuilder().snapshot();
  // Quit keeps its 8 columns and help gets the rest. At 8 nothing is left for help, at 12 four
  // columns show "? He", and at 16 both fit whole.
  struct Case {
    std::uint16_t width;
    std::string row;
    std::size_t buttons;
  };
  for (const Case& k : {Case{8, " q Quit", 1}, Case{12, "? He q Quit", 2}, Case{16, " ? Help  q Quit", 2}}) {
    const auto c = capture_frame(snapshot, theme, {k.width, 24});
    EXPECT_EQ(c.rows[0], k.row) << k.width;
    EXPECT_EQ(entries_of(c.hits, HitTarget::Kind::Button).size(), k.buttons) << k.width;
  }
}

TEST_F(FrameTest, TabLabelsFollowTheWidth) {
  const auto snapshot = SnapshotBuilder().snapshot();
  struct Case {
    std::uint16_t width;
    std::string first;
    // The third label in the bar belongs to the first context tab, so it is looked up in
    // context_tabs[0] and not in tabs.
    std::string third;
  };
  for (const Case& k : {Case{120, " 1 Changes ", " 3 Branches "}, Case{70, " Changes ", " Branches "},
                        Case{50, " Ch ", " Br "}, Case{38, " 1 ", " 3 "}}) {
    const auto c = capture_frame(snapshot, theme, {k.width, 24});
    const auto tabs = entries_of(c.hits, HitTarget::Kind::Tab);
    const auto context_tabs = entries_of(c.hits, HitTarget::Kind::ContextTab);
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(context_tabs.size(), 4u);
    const auto text = [&](tui::Rect r) { return c.rows[0].substr(r.x, r.width); };  // the tab bar is ASCII
    EXPECT_TRUE(text(tabs[0].rect).starts_with(k.first)) << k.width << ": " << c.rows[0];
    EXPECT_TRUE(text(context_tabs[0].rect).starts_with(k.third)) << k.width << ": " << c.rows[0];
    EXPECT_EQ(context_tabs[0].target, (HitTarget{HitTarget::ContextTabArea{app::ContextTab::Branches}}));
    // The active tab is the focused pane's.
    EXPECT_EQ(c.buffer.cell(tabs[0].rect.x, 0)->bg, theme::role_style(theme, theme::StyleRole::TabActive).bg);
  }
}

TEST_F(FrameTest, StartUpShowsDiscovery) {
  test::TempDir repo;
  // The snapshot is taken straight after the start, while the pane still reports discovery. No
  // branch is known yet, so the title ends after the pane name and the status row says loading.
  const auto app = app_script::start_app(repo.path(), app_script::startup_config(theme::ColorDepth::TrueColor), 80, 24);
  const auto c = capture_frame(app.snapshot(), theme, {80, 24});
  EXPECT_EQ(inside(c, 2), "Discovering repository\u2026");
  EXPECT_TRUE(c.rows[1].starts_with("\u256d Changes \u2500")) << c.rows[1];
  EXPECT_EQ(c.rows[22], " \uF05A " + repo.path().string() + " \u00b7 Changes \u00b7 loading");
}

TEST_F(FrameTest, ChangedFilesShowStatusColumnsIconsAndSuffixes) {
  SnapshotBuilder repo;  // a renamed to b and staged, src/main.rs changed
  repo.path("b", test::renamed_from("a")).path("src/main.rs", test::tracked(std::nullopt, ChangeCode::Modified));
  const auto c = capture_frame(repo.snapshot(), theme, {80, 24});
  EXPECT_TRUE(c.rows[1].starts_with("\u256d Changes \u00b7 main \u2500")) << c.rows[1];
  EXPECT_EQ(inside(c, 2), "R \u00b7   \uF15B b  \u2190 a");
  // The folder row repeats the state of the changed file under it, and main.rs is indented one
  // level deeper. This makes three Change entries for two changed paths.
  EXPECT_EQ(inside(c, 3), "\u00b7 M \u25be \uF07C src/");
  EXPECT_EQ(inside(c, 4), "\u00b7 M     \uE7A8 main.rs");
  const auto changes = entries_of(c.hits, HitTarget::Kind::Change);
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].target,
            (HitTarget{HitTarget::Change{{model::path_tree::RowKind::Folder, git::RepoPath("src")}}}));
  // The entry spans the inside of the pane: 80 columns less the two borders, starting at column 1.
  EXPECT_EQ(changes[2].rect, (tui::Rect{1, 4, 78, 1}));
  EXPECT_EQ(changes[2].layer, 2);
  EXPECT_FALSE(changes[2].wheel_target);
  // The status glyphs keep their colours over the row's own.
  const auto* index = c.buffer.cell(1, 4);
  // Column 0 is the border, column 1 the index glyph, column 2 a blank and column 3 the worktree
  // glyph.
  const auto* worktree = c.buffer.cell(3, 4);
  EXPECT_EQ(index->fg, *theme::role_style(theme, theme::StyleRole::Muted).fg);
  EXPECT_EQ(worktree->fg, *theme::role_style(theme, theme::StyleRole::Warning).fg);
}

TEST_F(FrameTest, ConflictShowsLabelAndStages) {
  GitRepo repo;
  repo.commit_file("f.txt", "base\n", "base");
  // Both branches rewrite the same line, so the merge must conflict. "git checkout -" goes back to
  // the first branch without needing its name, and "|| true" keeps the exit status at zero
  // although a conflicted merge fails.
  repo.sh(
      "git checkout -qb other && echo theirs > f.txt && git commit -qam theirs && git checkout -q - && "
      "echo ours > f.txt && git commit -qam ours && (git merge -q other >/dev/null 2>&1 || true)");
  // In the index, :1: names the blob of the merge base, :2: ours and :3: theirs. The ids are read
  // back from Git and cut to the seven digits the row shows.
  const auto stage = [&](int n) { return repo.git("rev-parse :" + std::to_string(n) + ":f.txt").substr(0, 7); };
  const auto c = capture_frame(loaded(repo), theme, {80, 24});
  EXPECT_EQ(inside(c, 2),
            "! !   \uF15B f.txt  [both modified]  stages 1:" + stage(1) + " 2:" + stage(2) + " 3:" + stage(3));
  EXPECT_EQ(c.buffer.cell(1, 2)->fg, *theme::role_style(theme, theme::StyleRole::Error).fg);
  EXPECT_EQ(c.buffer.cell(3, 2)->fg, *theme::role_style(theme, theme::StyleRole::Error).fg);
  // While a merge is in progress the status row reports it in place of the path, pane and branch
  // of a clean repository.
  EXPECT_EQ(c.rows[22], " \uF071 merge IN PROGRESS \u00b7 Repository shows valid actions");
}

TEST_F(FrameTest, DetachedHeadTitlesThePaneWithItsShortId) {
  const std::string id = test::object_id(1);
  SnapshotBuilder repo;
  repo.head({git::repository::HeadState::Detached{id}})
      .path("README.md", test::tracked(std::nullopt, ChangeCode::Modified));
  const auto c = capture_frame(repo.snapshot(), theme, {80, 24});
  EXPECT_TRUE(c.rows[1].starts_with("\u256d Changes \u00b7 " + id.substr(0, 7) + " \u2500")) << c.rows[1];
}

TEST_F(FrameTest, SearchLineTakesTheLastRowAtItsDisplayWidth) {
  SnapshotBuilder repo;
  // 24 files are more than the 19 inside rows, so the list fills the pane and the search line has
  // to take a row from it.
  for (int i = 1; i <= 24; ++i) repo.path("ab" + std::to_string(i), test::untracked());
  auto snapshot = repo.snapshot();
  auto& search = snapshot.view.changes_pane.search;
  const auto rows = changes_tree_rows(snapshot);
  search.query = "ab";
  // The matches are the first five rows of the tree built from this same snapshot. current_match
  // counts from 0, so 1 is shown as 2/5.
  search.matches.assign(rows->begin(), rows->begin() + 5);
  search.current_match = 1;
  auto c = capture_frame(snapshot, theme, {80, 24});
  // 19 inside rows: 18 tree rows, the search line on the last.
  EXPECT_EQ(entries_of(c.hits, HitTarget::Kind::Change).size(), 18u);
  // "/ab  2/5" is 8 columns and the blank after it makes 9, so 69 of the 78 inside columns stay
  // empty and the box starts at column 70.
  EXPECT_EQ(c.rows[20], "\u2502" + std::string(69, ' ') + "/ab  2/5 \u2502");
  EXPECT_EQ(c.buffer.cell(70, 20)->bg, theme::role_style(theme, theme::StyleRole::StatusBar).bg.value_or(tui::Color{}));
  // Matches other than the cursor row are drawn in Info.
  EXPECT_EQ(c.buffer.cell(20, 3)->fg, *theme::role_style(theme, theme::StyleRole::Info).fg);
  // The five matches lie on rows 2 to 6, so row 8 keeps the plain text colour. Column 20 is past
  // these short names, which shows that the colour runs along the row.
  EXPECT_EQ(c.buffer.cell(20, 8)->fg, *theme::role_style(theme, theme::StyleRole::Text).fg);

  // A wide query: the box is as wide as the text is on screen, and one more.
  search.query = "\u65e5\u672c";
  c = capture_frame(snapshot, theme, {80, 24});
  // The two characters take two columns each, so the text is 10 columns and the box 11, leaving
  // 67. Counting bytes or characters would give another number.
  EXPECT_EQ(c.rows[20], "\u2502" + std::string(67, ' ') + "/\u65e5\u672c  2/5 \u2502");
}

TEST_F(FrameTest, ControlCharactersInNamesNeverReachTheTerminal) {
  SnapshotBuilder repo;
  repo.path("a\033[31mb\007.txt", test::untracked());
  const auto c = capture_frame(repo.snapshot(), theme, {80, 24});
  // Only the escape and bell bytes are replaced, by one mark each. The printable rest of the
  // sequence, "[31m", stays as plain text.
  EXPECT_EQ(inside(c, 2), "\u00b7 A   \uF15B a\uFFFD[31mb\uFFFD.txt");
  // capture_frame already failed the test on any sequence the virtual screen does not know.
}

TEST_F(FrameTest, EveryEntryLiesInsideAnyFrameAndDrawingIsRepeatable) {
  SnapshotBuilder repo;
  repo.path("src/deep/f3.rs", test::tracked(std::nullopt, ChangeCode::Modified)).path("new.txt", test::untracked());
  auto ready = repo.snapshot();
  auto palette = ready;
  palette.view.palette_open = true;
  // An offset far beyond the two changed paths: the frame still has to be drawn with its entries
  // inside the screen.
  palette.view.scroll_offsets[app::Pane::Changes].vertical = 60000;
  auto preview = ready;
  preview.view.focused_pane = app::Pane::Preview;
  const std::vector<tui::Size> sizes{{0, 0},  {1, 1},  {2, 2},  {8, 3},   {12, 5},  {30, 10}, {35, 7},
                                     {36, 8}, {80, 1}, {80, 2}, {80, 24}, {95, 17}, {96, 18}, {200, 60}};
  for (const auto* snapshot : {&ready, &palette, &preview}) {
    for (const auto size : sizes) {
      const auto a = capture_frame(*snapshot, theme, size);
      for (const auto& e : a.hits.entries) {
        EXPECT_LE(e.rect.right(), size.width)
            << size.width << "x" << size.height << " " << hit_kind_name(e.target.kind());
        EXPECT_LE(e.rect.bottom(), size.height) << size.width << "x" << size.height;
      }
      // Drawing the same snapshot again must give equal cells and entries, so a frame may not
      // depend on the one drawn before it.
      const auto b = capture_frame(*snapshot, theme, size);
      EXPECT_EQ(a.buffer.cells(), b.buffer.cells());
      EXPECT_EQ(a.hits, b.hits);
      // The hit map carries the snapshot's layout generation, the value resolve_click takes beside
      // the position.
      EXPECT_EQ(a.hits.generation, snapshot->view.layout_generation);
    }
  }
}

TEST_F(FrameTest, AnOpenOverlayDimsTheWholeFrame) {
  auto snapshot = SnapshotBuilder().snapshot();
  const auto plain = capture_frame(snapshot, theme, {80, 24});
  snapshot.view.palette_open = true;
  const auto dimmed = capture_frame(snapshot, theme, {80, 24});
  const auto backdrop = theme::role_style(theme, theme::StyleRole::Backdrop);
  // The palette covers (1, 1) to (78, 22); everything around it is the frame beneath, dimmed.
  const tui::Rect palette{1, 1, 78, 22};
  for (std::uint16_t y = 0; y < 24; ++y) {
    for (std::uint16_t x = 0; x < 80; ++x) {
      // This leaves 1920 - 1716 = 204 cells to compare, the outermost row or column on each side.
      if (palette.contains(x, y)) continue;
      // The expected cell is the plain one patched with the backdrop style, so a changed symbol
      // fails as well as a cell left undimmed.
      tui::Cell expected = *plain.buffer.cell(x, y);
      expected.patch(backdrop);
      ASSERT_EQ(*dimmed.buffer.cell(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(plain.rows[0], dimmed.rows[0]);
  EXPECT_EQ(plain.rows[23], dimmed.rows[23]);
}

TEST_F(FrameTest, SplitLayoutRecordsTheDivider) {
  auto snapshot = SnapshotBuilder().size(100, 30).snapshot();
  snapshot.view.master_width_override = 50;
  const auto c = capture_frame(snapshot, theme, {100, 30});
  const auto dividers = entries_of(c.hits, HitTarget::Kind::PaneDivider);
  ASSERT_EQ(dividers.size(), 1u);
  // One pane ends at column 49 and the other starts at 50, so the divider covers the borders where
  // they touch. Its 27 rows are the 30 less the tab bar, status row and footer.
  EXPECT_EQ(dividers[0].rect, (tui::Rect{49, 1, 2, 27}));
  EXPECT_EQ(dividers[0].layer, 5);
  EXPECT_EQ(entries_of(c.hits, HitTarget::Kind::Pane).size(), 2u);
  // The pane entries sit under the divider; a click on column 50 finds the divider.
  const auto hit = c.hits.resolve_click(c.hits.generation, 50, 10);
  // The result holds an index into the entries only if something was hit, so it is checked before
  // it is dereferenced.
  ASSERT_TRUE(hit.entry);
  EXPECT_EQ(c.hits.entries[*hit.entry].target.kind(), HitTarget::Kind::PaneDivider);
}

TEST_F(FrameTest, FooterKeepsTheFirstChipsThatFitCentred) {
  const auto snapshot = SnapshotBuilder().snapshot();
  const auto all = app::footer_commands(app::Pane::Changes, app::ContextTab::Branches, {}, snapshot.sync_slot);
  for (std::uint16_t width = 16; width <= 120; ++width) {
    const auto c = capture_frame(snapshot, theme, {width, 24});
    const auto chips = entries_of(c.hits, HitTarget::Kind::CommandBar);
    std::uint32_t total = 0;
    for (std::size_t i = 0; i < chips.size(); ++i) {
      // The chips must be the beginning of the full command list, in its order: a later, shorter
      // command may not fill space that an earlier one did not fit.
      EXPECT_EQ(chips[i].target, (HitTarget{HitTarget::CommandBar{all[i]}})) << width;
      total += chips[i].rect.width + (i == 0 ? 0 : 1);
    }
    // Asserted because width - total below is unsigned and would wrap for a footer that is too
    // wide.
    ASSERT_LE(total, width);
    if (chips.size() < all.size()) {  // the next chip did not fit
      const auto& info = app::command_info(all[chips.size()]);
      const auto label = app::footer_label(all[chips.size()], app::Pane::Changes, app::ContextTab::Branches);
      // A chip is as wide as its key and label plus 3, with a gap of one before it unless it is
      // first. At width 16 "p Pull" takes 8, and "P Push" would need 8 + 1 + 8 = 17.
      EXPECT_GT(total + (chips.empty() ? 0 : 1) + tui::display_width(info.key) + tui::display_width(label) + 3, width);
    }
    if (!chips.empty()) {
      // The division rounds down, so an odd spare column goes to the right.
      EXPECT_EQ(chips[0].rect.x, (width - total) / 2) << width;
    }
  }
}

}  // namespace
}  // namespace ovix::ui
