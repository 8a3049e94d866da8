// The overlays drawn over the dimmed frame, from states set directly on a snapshot of a record
// filled in memory: what they show, where, and the hit entries they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diff/render/build_rows.hpp"
#include "support/frame_capture.hpp"
#include "support/git_repo.hpp"
#include "support/prepared_diff.hpp"
#include "support/scoped_env.hpp"
#include "support/snapshot_builder.hpp"
#include "support/temp_dir.hpp"
#include "tui/text.hpp"
#include "ui/command_palette.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {
namespace {

using test::capture_frame;
using test::FrameCapture;
// Members are initialised in declaration order before the constructor body runs: the directory
// first, then the variable that points into it, then the record builder. Tests take a snapshot,
// set view state on their own copy and capture a frame from it.
class OverlayTest : public ::testing::Test {
 protected:
  // One commit, and a.txt changed since.
  OverlayTest() {
    // OVIX_CONFIG already names this path by now; the empty file gives it something to point at.
    config_dir.write("config.toml", "");
    repo.commits({test::commit(test::object_id(1), {}, "init", {"HEAD -> refs/heads/main"})})
        .path("a.txt", test::tracked(std::nullopt, git::status::ChangeCode::Modified));
  }

  // The size is set on the shared builder and stays there for later snapshots. It is separate from
  // the size given to capture_frame, so one snapshot can be drawn at several frame sizes.
  app::AppSnapshot loaded(std::uint16_t width = 80, std::uint16_t height = 24) {
    return repo.size(width, height).snapshot();
  }

  test::TempDir config_dir;
  // Must stay below config_dir, whose path it reads. Destruction runs in reverse, so the variable
  // goes before the directory does.
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  test::SnapshotBuilder repo;
  theme::Theme theme;
};

// Row `y` from column `x` up to the next vertical border, trailing blanks removed.
std::string from(const FrameCapture& c, std::uint16_t y, std::uint16_t x) {
  std::string out;
  for (std::uint16_t i = x; i < c.buffer.area().width; ++i) {
    // Only the vertical bar ends the text. Corners and horizontal lines are kept, which lets the
    // tests read a title row from its corner on.
    if (c.buffer.cell(i, y)->symbol == "\u2502") break;
    out += c.buffer.cell(i, y)->symbol;
  }
  // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole string is
  // erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Keeps the order of the map, which callers rely on when they take the first, the last or the last
// but one entry.
std::vector<HitEntry> entries_of(const HitMap& map, HitTarget::Kind kind) {
  std::vector<HitEntry> out;
  for (const auto& e : map.entries) {
    if (e.target.kind() == kind) out.push_back(e);
  }
  return out;
}

HitTarget::Kind kind_at(const FrameCapture& c, std::uint16_t x, std::uint16_t y) {
  const auto hit = c.hits.resolve_click(c.hits.generation, x, y);
  // An absorbed click carries an entry too, so the kind is read from the map. A point without an
  // entry falls back to Modal. Passing the map's own generation keeps the answer from being stale.
  return hit.entry ? c.hits.entries[*hit.entry].target.kind() : HitTarget::Kind::Modal;
}

TEST(CommandPalette, FirstVisibleRowKeepsTheSelectionOnTheLastLine) {
  struct Case {
    std::size_t n, visible, selected, first;
  };
  // Past the first page the selection sits on the last line: 20 of 30 with 15 lines gives 20 - 14
  // = 6, and 30 of 40 with 14 gives 17. A selection that fits on the first page, such as 3, leaves
  // the list at 0, as does an empty list.
  for (const auto& c : std::vector<Case>{
           {30, 15, 20, 6}, {30, 15, 29, 15}, {30, 15, 3, 0}, {0, 15, 0, 0}, {5, 15, 4, 0}, {40, 14, 30, 17}}) {
    EXPECT_EQ(first_visible_row(c.n, c.visible, c.selected), c.first) << c.n << " " << c.visible << " " << c.selected;
  }
}

TEST_F(OverlayTest, PaletteGeometryRowsAndEntries) {
  auto snapshot = loaded();
  snapshot.view.palette_open = true;
  const auto c = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(
      from(c, 1, 1).starts_with("\u256d Commands \u00b7 Changes \u00b7 Enter/click runs \u00b7 Esc closes " + [] {
        std::string s;
        // The line fills what the title leaves: 78 columns less two corners less the 52 columns of
        // the title, so 24 dashes.
        for (int i = 0; i < 78 - 2 - 52; ++i) s += "\u2500";
        return s;
      }() + "\u256e"));
  EXPECT_EQ(from(c, 2, 2).substr(0, 3), "j/k");
  EXPECT_EQ(from(c, 4, 2), "Sync: f Fetch \u00b7 p Pull \u00b7 P Push");
  EXPECT_TRUE(from(c, 5, 2).starts_with("         f Fetch selected remote")) << from(c, 5, 2);
  const auto modal = entries_of(c.hits, HitTarget::Kind::Modal);
  ASSERT_EQ(modal.size(), 1u);
  EXPECT_EQ(modal[0].rect, (tui::Rect{1, 1, 78, 22}));
  // The palette is on 20 and its rows on 21, above the confirmation's buttons on 10 and the commit
  // editor on 12, so it wins wherever they overlap.
  EXPECT_EQ(modal[0].layer, 20);
  const auto commands = entries_of(c.hits, HitTarget::Kind::Command);
  ASSERT_FALSE(commands.empty());
  // The first command comes under the help and the Sync line. Its rect is the inner width, 78 less
  // two borders.
  EXPECT_EQ(commands[0].rect, (tui::Rect{2, 5, 76, 1}));
  EXPECT_EQ(commands[0].layer, 21);
  // The box covers rows 1 to 22 and its bottom border is row 22, so no command may be clickable
  // there.
  for (const auto& e : commands) EXPECT_LT(e.rect.y, 22);
  // Over a row: the command, and the wheel does nothing; beside the palette: the pane below.
  EXPECT_EQ(kind_at(c, 10, 5), HitTarget::Kind::Command);
  EXPECT_EQ(c.hits.resolve_wheel(c.hits.generation, 10, 5).outcome, WheelResolution::Outcome::Blocked);
  EXPECT_EQ(kind_at(c, 0, 10), HitTarget::Kind::Pane);

  auto large = loaded(200, 60);
  large.view.palette_open = true;
  const auto big = capture_frame(large, theme, {200, 60});
  // On a large frame the palette stops growing at 84 x 30 and is centred: (200 - 84) / 2 = 58 and
  // (60 - 30) / 2 = 15.
  EXPECT_EQ(entries_of(big.hits, HitTarget::Kind::Modal).at(0).rect, (tui::Rect{58, 15, 84, 30}));
}

TEST_F(OverlayTest, PaletteNarrowHelpKeyColumnsAndNoColorBand) {
  auto snapshot = loaded();
  snapshot.view.palette_open = true;
  // Inner width 44: narrow help and 6-column keys; 56: narrow help, 10-column keys; 60: wide help.
  const auto narrow = capture_frame(snapshot, theme, {48, 24});
  // The inner width is the frame less a margin and a border on each side: 48 gives 44, 60 gives 56
  // and 64 gives 60.
  EXPECT_EQ(from(narrow, 2, 2), "j/k select \u00b7 Enter run \u00b7 Esc close");
  // Five blanks and the key make up the 6-column key field; the wider layout below has nine blanks
  // for 10 columns.
  EXPECT_TRUE(from(narrow, 5, 2).starts_with("     f Fetch")) << from(narrow, 5, 2);
  const auto middle = capture_frame(snapshot, theme, {60, 24});
  EXPECT_EQ(from(middle, 2, 2), "j/k select \u00b7 Enter run \u00b7 Esc close");
  EXPECT_TRUE(from(middle, 5, 2).starts_with("         f Fetch")) << from(middle, 5, 2);
  const auto wide = capture_frame(snapshot, theme, {64, 24});
  EXPECT_TRUE(from(wide, 2, 2).starts_with("j/k select \u00b7 right-click")) << from(wide, 2, 2);

  theme::Theme plain;
  plain.depth = theme::ColorDepth::NoColor;
  // Command 0 is on row 5, so selecting 1 marks row 6. Without colour the selection has to show
  // through modifiers, and row 5 must stay free of them.
  snapshot.view.palette_selected = 1;
  const auto c = capture_frame(snapshot, plain, {80, 24});
  const auto& selected = *c.buffer.cell(10, 6);
  EXPECT_TRUE(tui::has(selected.modifier, tui::Modifier::Reversed));
  EXPECT_TRUE(tui::has(selected.modifier, tui::Modifier::Bold));
  EXPECT_FALSE(tui::has(c.buffer.cell(10, 5)->modifier, tui::Modifier::Reversed));
}

TEST_F(OverlayTest, AmendConfirmationEscapesPaths) {
  auto snapshot = loaded();
  snapshot.view.confirmation =
      app::ConfirmationDialog{{"a\tb", "\u00e4.txt"},
                              {},
                              {},
                              git::mutation::ConfirmationSubject{
                                  git::mutation::ConfirmationSubject::Mutation{git::mutation::MutationKind::Amend, {}}},
                              0};
  const auto c = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(from(c, 3, 4).starts_with("\u256d Confirm HEAD rewrite \u2500")) << from(c, 3, 4);
  std::vector<std::string> text;
  // The box has its corner at (4, 3), so text[0] is row 4 and text[i] is row 4 + i. The buttons
  // are on row 19, just past the loop.
  for (std::uint16_t y = 4; y < 19; ++y) {
    text.push_back(from(c, y, 5));
  }
  EXPECT_EQ(text[0], "Operation: amend HEAD");
  EXPECT_EQ(text[1], "HEAD main will be replaced. This rewrites local history.");
  // The tab takes its short escape and the non-ASCII letter its code point; neither reaches the
  // dialog raw.
  EXPECT_EQ(text[5], "  a\\tb");
  EXPECT_EQ(text[6], "  \\u{e4}.txt");
  EXPECT_EQ(text[8], "y/Enter confirms \u00b7 n/Esc cancels \u00b7 j/k scroll");
  const auto buttons = entries_of(c.hits, HitTarget::Kind::Button);
  // Guards the unsigned subtraction below, which would wrap with fewer than two buttons. The
  // dialog's own buttons are taken from the end of the map's order.
  ASSERT_GE(buttons.size(), 2u);
  EXPECT_EQ(std::get<HitTarget::Button>(buttons[buttons.size() - 2].target.value).id, ButtonId::DialogConfirm);
  EXPECT_EQ(buttons.back().layer, 10);
  // Inside the dialog off its buttons, and anywhere else: the modal entry.
  EXPECT_EQ(kind_at(c, 10, 6), HitTarget::Kind::Modal);
  EXPECT_EQ(kind_at(c, 0, 0), HitTarget::Kind::Modal);
  EXPECT_NE(c.rows[19].find("Enter Confirm"), std::string::npos) << c.rows[19];
  EXPECT_NE(c.rows[19].find("Esc Cancel"), std::string::npos);
}

// The trust question at 100 x 30: 72 x 18 at (14, 6), 15 rows of text from (15, 7).
TEST_F(OverlayTest, TrustQuestionWrapsAndScrollsToEveryItemWhole) {
  // This path is 99 characters and the hook below is 101, both more than the 70 columns inside the
  // box, so each has to wrap.
  const std::string repository = "/home/someone/" + std::string(60, 'r') + "/project-with-a-long-name";
  const std::string hook = "core.fsmonitor \"/opt/hooks/" + std::string(70, 'm') + ".sh\"";
  auto snapshot = loaded(100, 30);
  snapshot.view.confirmation = app::trust_confirmation(
      {repository,
       {hook, "filter \"mark\""},
       std::filesystem::path(repository) / ".ovix.toml",
       {"appearance.theme = \"catppuccin-mocha\"", "keymap.\"gx\" = \"app.quit\""},
       std::nullopt,
       "/home/someone/.config/ovix/config.toml"});
  // The rows of text at `scroll`, and all of them run together without blanks (a wrapped item
  // reads whole).
  const auto shown = [&](std::uint16_t scroll) {
    // Writes to the captured snapshot, so changes made to the confirmation between two calls show
    // up in the next capture.
    snapshot.view.confirmation->scroll = scroll;
    const auto c = capture_frame(snapshot, theme, {100, 30});
    EXPECT_TRUE(from(c, 6, 14).starts_with("\u256d Confirm repository trust \u2500")) << from(c, 6, 14);
    EXPECT_NE(c.rows[22].find("Enter Trust"), std::string::npos) << c.rows[22];
    std::pair<std::vector<std::string>, std::string> text;
    for (std::uint16_t y = 7; y < 22; ++y) {
      text.first.push_back(from(c, y, 15));
      for (const char ch : text.first.back()) {
        if (ch != ' ') text.second += ch;
      }
    }
    return text;
  };
  const auto reads = [](const std::string& text, std::string phrase) {
    // Both sides lose their blanks, so a phrase is found even where a wrap or an indent splits it:
    // "j/k scroll" is sought as "j/kscroll".
    std::erase(phrase, ' ');
    return text.find(phrase) != std::string::npos;
  };
  const auto top = shown(0);
  EXPECT_EQ(top.first[0], "Trust exact canonical repository:");
  EXPECT_TRUE(reads(top.second, repository + "Git runs the programs its configuration names, held back until now:" +
                                    hook + "filter \"mark\""))
      << top.second;
  // The line with the keys ends the text, so its absence at scroll 0 proves that the question is
  // longer than the 15 rows in view.
  EXPECT_FALSE(reads(top.second, "j/k scroll")) << "the question fits without scrolling";

  // Scrolled down, the rest reads whole too, down to the keys.
  const std::string keys = "y/Enter trusts \u00b7 n/Esc leaves it untrusted \u00b7 j/k scroll";
  std::uint16_t scroll = 1;
  // Compares whole rows, so the keys count as reached only when their line stands complete and
  // unwrapped on one row.
  const auto has_keys = [&](std::uint16_t at) { return std::ranges::count(shown(at).first, keys) == 1; };
  while (scroll < 20 && !has_keys(scroll)) ++scroll;
  const auto bottom = shown(scroll);
  // The search gives up at 20, and this check tells a real find from running out. Starting at 1 is
  // enough, since scroll 0 was just shown not to hold the keys.
  ASSERT_LT(scroll, 20) << bottom.second;
  EXPECT_TRUE(reads(bottom.second, "Trusting applies the settings of " + repository +
                                       "/.ovix.toml: appearance.theme = \"catppuccin-mocha\" keymap.\"gx\" = "
                                       "\"app.quit\" The path is added to trust.repositories in "
                                       "/home/someone/.config/ovix/config.toml."))
      << bottom.second;

  // A file that would be refused says why, line by line and escaped.
  snapshot.view.confirmation->trust->settings.clear();
  snapshot.view.confirmation->trust->file_refused = "could not parse TOML: line 1\n  = \x1b[31m\n  ^";
  const auto refused = shown(scroll);
  EXPECT_TRUE(reads(refused.second, "/.ovix.toml would be refused; trusting applies none of it: could not parse "
                                    "TOML: line 1 = \\u{1b}[31m ^"))
      << refused.second;
}

TEST_F(OverlayTest, CommitEditorRegimesAndCursor) {
  auto snapshot = loaded();
  app::composer::Composer editor;
  git::status::StagedChange change;
  change.path = "a.txt";
  change.code = git::status::ChangeCode::Modified;
  // The summary is counted from this list: one Modified change gives "1 staged file" and "Modified
  // 1", with the other counts at 0.
  editor.staged.changes.push_back(change);
  snapshot.view.composer = editor;
  const auto c = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(from(c, 1, 1).starts_with("\u256d Commit staged changes \u2500")) << from(c, 1, 1);
  EXPECT_NE(c.rows[2].find("1 staged file \u00b7 Added 0 \u00b7 Modified 1 \u00b7 Deleted 0 \u00b7 Renamed 0"),
            std::string::npos)
      << c.rows[2];
  EXPECT_TRUE(from(c, 3, 2).starts_with("\u256d Title \u00b7 active \u2500")) << from(c, 3, 2);
  EXPECT_TRUE(from(c, 6, 2).starts_with("\u256d Body description \u2500")) << from(c, 6, 2);
  EXPECT_EQ(from(c, 20, 2), "Ctrl-c cancel \u00b7 type to edit \u00b7 Enter newline");
  EXPECT_TRUE(from(c, 21, 2).starts_with(" INSERT  Ctrl-Enter commit \u00b7 Tab/Shift-Tab fields \u00b7 Esc normal"));
  ASSERT_TRUE(c.cursor);
  // The editor's border is column 1 and the title field's is column 2, so an empty title puts the
  // cursor at column 3, on the row under the field's border.
  EXPECT_EQ(c.cursor->x, 3);
  EXPECT_EQ(c.cursor->y, 4);
  // Layer 12 puts the editor above the confirmation's buttons on 10 and below the palette on 20.
  EXPECT_EQ(entries_of(c.hits, HitTarget::Kind::Modal).at(0).layer, 12);

  snapshot.view.composer->insert = false;
  // The error takes the place of the help on row 20, while row 21 goes on showing the mode and its
  // keys.
  snapshot.view.composer->error = "Commit title cannot be empty.";
  const auto normal = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(from(normal, 20, 2).starts_with("Commit title cannot be empty."));
  EXPECT_TRUE(from(normal, 21, 2).starts_with(" NORMAL  Enter commit \u00b7 Tab/Shift-Tab fields"));

  // With 12 rows there is no space for both fields. The active one moves up to row 2, where the
  // summary stood, and the mode line keeps the last inner row, 9.
  snapshot.view.composer->active = app::composer::ComposerField::Body;
  const auto small = capture_frame(snapshot, theme, {40, 12});
  EXPECT_TRUE(from(small, 2, 2).starts_with("\u256d Body description \u00b7 active")) << from(small, 2, 2);
  EXPECT_TRUE(from(small, 9, 2).starts_with(" NORMAL ")) << from(small, 9, 2);
  const auto tiny = capture_frame(snapshot, theme, {80, 5});
  EXPECT_NE(tiny.rows[2].find("Terminal too small for commit editor"), std::string::npos) << tiny.rows[2];
  // When just the message is drawn there is no field to hold a cursor, so none may be left behind.
  EXPECT_FALSE(tiny.cursor);
}

TEST_F(OverlayTest, ChoosersShrinkAndTheirRows) {
  auto snapshot = loaded();
  app::PushDestinationPicker picker;
  picker.all = {{"origin", "refs/heads/main"}, {"origin", "refs/heads/feature"}};
  picker.visible = picker.all;
  snapshot.view.push_picker = picker;
  // Remote and branch both match the first destination, which earns it the upstream mark. Once
  // this is reset below, the same row reads as new.
  snapshot.upstream = git::remote::ConfiguredUpstream{"origin", "refs/heads/main", {}, {}, {}, {}};
  const auto c = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(from(c, 5, 2).starts_with("\u25b6 origin/main  [upstream]")) << from(c, 5, 2);
  EXPECT_TRUE(from(c, 6, 2).starts_with("  origin/feature  [new]")) << from(c, 6, 2);
  EXPECT_TRUE(from(c, 2, 2).starts_with("Source: main @ ")) << from(c, 2, 2);
  const auto targets = entries_of(c.hits, HitTarget::Kind::PushTarget);
  ASSERT_EQ(targets.size(), 2u);
  // The row shows the short "origin/feature", but its hit entry keeps the full ref name.
  EXPECT_EQ(std::get<HitTarget::PushTarget>(targets[1].target.value).branch, "refs/heads/feature");

  snapshot.upstream.reset();
  const auto plain = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(from(plain, 5, 2).starts_with("\u25b6 origin/main  [new]")) << from(plain, 5, 2);

  picker.all.clear();
  for (int i = 0; i < 40; ++i) picker.all.push_back({"origin", "refs/heads/b" + std::to_string(i)});
  picker.visible = picker.all;
  picker.selected = 30;
  // The view holds its own copy, so changes to the local picker have no effect until it is
  // assigned again.
  snapshot.view.push_picker = picker;
  // A 20-row chooser lists 12 rows; the selection is on the last one.
  const auto scrolled = capture_frame(snapshot, theme, {80, 22});
  const auto rows = entries_of(scrolled.hits, HitTarget::Kind::PushTarget);
  ASSERT_FALSE(rows.empty());
  // Twelve rows ending at the selection run from b19 to b30, so the last hit entry is the selected
  // one.
  EXPECT_EQ(std::get<HitTarget::PushTarget>(rows.back().target.value).branch, "refs/heads/b30");

  // At 20x10 the chooser shrinks to the frame less 2 with its borders; at 2x2 nothing is drawn.
  const auto shrunk = capture_frame(snapshot, theme, {20, 10});
  // The corner is one column but three bytes in UTF-8, hence the 3.
  EXPECT_EQ(from(shrunk, 1, 1).substr(0, 3), "\u256d");
  const auto nothing = capture_frame(snapshot, theme, {2, 2});
  EXPECT_EQ(entries_of(nothing.hits, HitTarget::Kind::PushTarget).size(), 0u);
}

}  // namespace
}  // namespace ovix::ui

namespace ovix::ui {
namespace {

// The failure dialog's cells, border to border, one text per row; empty when none is drawn.
std::vector<std::string> failure_dialog(const FrameCapture& c) {
  const auto& b = c.buffer;
  const auto at = [&](std::uint16_t x, std::uint16_t y) { return b.cell(x, y)->symbol; };
  const std::uint16_t width = b.area().width;
  for (std::uint16_t y = 0; y < b.area().height; ++y) {
    for (std::uint16_t x = 0; x + 3 < width; ++x) {
      // Panes have the same corner, so the dialog is told apart by the "Mu" that starts its title
      // after one blank. The loop bound x + 3 < width keeps these reads inside the row.
      if (at(x, y) != "\u256d" || at(x + 2, y) != "M" || at(x + 3, y) != "u") continue;
      std::uint16_t right = x + 1;
      while (right < width && at(right, y) != "\u256e") ++right;
      std::vector<std::string> rows;
      for (std::uint16_t row = y; row < b.area().height; ++row) {
        std::string text;
        // If no right corner was found, right equals the width, and the second bound keeps the
        // read inside the buffer.
        for (std::uint16_t i = x; i <= right && i < width; ++i) text += at(i, row);
        rows.push_back(text);
        // The bottom left corner in the same column ends the box. Its row is already stored, so
        // the count includes both borders.
        if (at(x, row) == "\u2570") break;
      }
      return rows;
    }
  }
  return {};
}

// The failure dialog takes its rows from the frame and its own text alone: a Preview holding one
// line of 700,000 characters, drawn as one row or wrapped over the whole pane, leaves it exactly as
// it is over an empty Preview.
TEST_F(OverlayTest, FailureDialogKeepsItsHeightOverAnyPreview) {
  test::GitRepo git;
  git.commit_file("long.txt", "short\n", "base");
  // Left uncommitted, so the diff against the worktree contains the long line.
  git.dir().write("long.txt", std::string(700000, 'x') + "\n");
  const auto prepared =
      std::make_shared<diff::PreparedDiff>(test::prepare_repo_diff(git, {git::diff::DiffTarget::Worktree{}}, {"long.txt"}));
  ASSERT_EQ(prepared->diff.files.size(), 1u);

  git::mutation::MutationOutcome outcome;
  outcome.kind = git::mutation::MutationKind::Commit;
  outcome.failure_class = git::mutation::MutationFailureClass::Command;
  outcome.exit_code = 1;
  outcome.paths = {"long.txt"};
  outcome.message = "Git exited unsuccessfully (Some(1)): refused";
  outcome.diagnostics = "line one of the hook\nline two\nline three\nline four\nline five\n";
  outcome.may_have_changed = true;

  for (const tui::Size size : {tui::Size{120, 30}, tui::Size{80, 24}}) {
    SCOPED_TRACE(size.width);
    auto empty = loaded(size.width, size.height);
    empty.mutation_slot = {app::MutationSlot::Failed{outcome}};
    empty.view.focused_pane = app::Pane::Preview;  // shown even where the layout has one pane
    const auto expected = failure_dialog(test::capture_frame(empty, theme, size));
    // An absent dialog would give an empty list, and two empty lists would compare equal below.
    // The fixed count rules that out and pins the same height for both frame sizes.
    ASSERT_EQ(expected.size(), 20u);
    EXPECT_TRUE(std::ranges::any_of(expected, [](const std::string& row) {
      return row.find("Esc closes \u00b7 j/k scroll") != std::string::npos;
    }));

    for (const bool wrap : {false, true}) {
      SCOPED_TRACE(wrap);
      // Copied from the baseline, so the Preview's content and settings are all that differ
      // between the two frames.
      auto full = empty;
      full.view.preview_pane.presentation = app::PreviewPresentation{
          prepared, std::make_shared<const diff::DiffPresentation>(
                        diff::render::build_diff_rows(prepared->diff, {prepared->key, false, false}))};
      full.view.preview_pane.preferences.word_wrap = wrap;
      full.view.preview_pane.loading = false;
      // Without the failure, the Preview shows the long line.
      auto bare = full;
      bare.mutation_slot = {};
      // Shows that the long line really is drawn in this setup. Otherwise the comparison below
      // could pass over a Preview that is still empty.
      EXPECT_TRUE(std::ranges::any_of(test::capture_frame(bare, theme, size).rows, [](const std::string& row) {
        return row.find("xxxxxxxxxxxxxxxx") != std::string::npos;
      }));
      EXPECT_EQ(failure_dialog(test::capture_frame(full, theme, size)), expected);
    }
  }
}

}  // namespace
}  // namespace ovix::ui
