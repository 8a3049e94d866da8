// What is drawn is what is measured: the Changes rows and the tree file rows come from the same
// builders as the natural width, so each drawn row is exactly as wide as its measure.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/changes_row.hpp"
#include "app/path_rows.hpp"
#include "model/path_tree/build_rows.hpp"
#include "support/snapshot_builder.hpp"
#include "support/virtual_screen.hpp"
#include "theme/accent.hpp"
#include "theme/role_style.hpp"
#include "tui/text.hpp"
#include "ui/changes_pane.hpp"
#include "ui/frame_inputs.hpp"
#include "ui/pane.hpp"
#include "ui/tree_file_row.hpp"

namespace ovix::ui {
namespace {

using model::path_tree::RowKind;
using model::path_tree::TreeRow;

// The cells of row y from x over width columns, as text without trailing blanks.
std::string drawn(const tui::Buffer& buf, std::uint16_t x, std::uint16_t y, std::uint16_t width) {
  // Relies on the second cell of a wide character adding no text; otherwise 日本語.txt would come out
  // with gaps and the search for it would fail.
  std::string out;
  for (std::uint16_t i = 0; i < width; ++i) out += buf.cell(x + i, y)->symbol;
  // An all-blank row becomes empty: find_last_not_of gives npos, and npos + 1 is 0.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

// Draws the pane once and compares each row's text with changes_row_width for the same row and
// collapsed set. A piece added to the drawing but not to the measure, or the reverse, makes the
// two widths differ here.
TEST(RowsTest, DrawnChangesRowsAreAsWideAsTheirMeasure) {
  using git::status::ChangeCode;
  // In a conflicted merge: every kind of row, wide and combining names, a folder to collapse.
  test::SnapshotBuilder repo;
  // The screen is large enough for each row to be drawn whole; a cut row would be narrower than
  // its measure, and a scrolled one missing.
  repo.size(200, 40)
      .operation(git::repository::OperationKind::Merge, {git::repository::OperationAction::Abort})
      .path("dir/sub/x.md", test::tracked(std::nullopt, ChangeCode::Modified))
      .path("e\u0301.txt", test::untracked())
      .path("f.txt", test::both_modified({test::object_id(11), test::object_id(12), test::object_id(13)}))
      .path("fold/c.rs", test::tracked(std::nullopt, ChangeCode::Modified))
      .path("gone.txt", test::missing())
      .path("renamed.txt", test::renamed_from("old.txt"))
      .path("\u65e5\u672c\u8a9e.txt", test::untracked());
  auto snapshot = repo.snapshot();
  // Done before the rows are built, so that the row list, the drawing and the measure all work
  // from the same collapsed folder.
  snapshot.view.changes_pane.collapsed.insert(git::RepoPath("fold"));
  const auto rows = changes_tree_rows(snapshot);
  const auto* context = snapshot.context.ready();
  ASSERT_NE(context, nullptr);
  ASSERT_GE(rows->size(), 9u);

  tui::Buffer buf({0, 0, 200, 40});
  HitEntries hits;
  const tui::Rect area{0, 0, 200, 40};
  render_changes_pane(buf, snapshot, theme::Theme{}, area, {}, *rows, hits);
  // One entry for each row and nothing more, so no row was left out and no other kind of entry was
  // recorded.
  ASSERT_EQ(hits.size(), rows->size());
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const auto& row = (*rows)[i];
    // The border takes row 0 and column 0, so row i is drawn at y = 1 + i, and 200 - 2 = 198
    // columns lie inside.
    const std::string text = drawn(buf, 1, static_cast<std::uint16_t>(1 + i), 198);
    texts.push_back(text);
    // Widths are in columns, not bytes: 日本語 takes six columns, and a combining accent takes none.
    EXPECT_EQ(tui::display_width(text), app::changes_row_width(*context, row, snapshot.view.changes_pane.collapsed))
        << text;
  }
  // Equal widths would not reveal a piece missing from both the drawing and the measure, so the
  // texts are searched as well.
  const auto has = [&](std::string_view piece) {
    return std::any_of(texts.begin(), texts.end(), [&](const auto& t) { return t.find(piece) != std::string::npos; });
  };
  EXPECT_TRUE(has("\u65e5\u672c\u8a9e.txt"));
  EXPECT_TRUE(has("e\u0301.txt"));
  EXPECT_TRUE(has("\u25b8 \uF07B fold/"));
  EXPECT_TRUE(has("gone.txt  (missing)"));
  EXPECT_TRUE(has("[both modified]  stages 1:"));
  EXPECT_TRUE(has("renamed.txt  \u2190 old.txt"));
  EXPECT_TRUE(has("      \uE73E x.md"));  // two levels down: four blanks of indentation
}

TEST(RowsTest, TreeFileRowsShowPrefixIconAndName) {
  const std::vector<std::filesystem::path> paths{"README.md", "tools/build/gen.rs", "x.RS",
                                                 ".env",      "Jenkinsfile",        "CMakeLists.txt"};
  const auto rows = model::path_tree::build_rows(paths, true);
  const theme::Theme theme;
  struct Case {
    TreeRow row;
    std::string_view icon;
    theme::Accent accent;
    std::string_view name;
  };
  // x.RS gets another icon and accent than gen.rs, so the extension match heeds case. Jenkinsfile
  // has no extension and is known by its name. The folder tools/build shows only its last part.
  for (const Case& k : {
           Case{{RowKind::File, git::RepoPath("README.md")}, "\uE73E", theme::Accent::Purple, "README.md"},
           Case{{RowKind::File, git::RepoPath("tools/build/gen.rs")}, "\uE7A8", theme::Accent::Orange, "gen.rs"},
           Case{{RowKind::File, git::RepoPath("x.RS")}, "\uF15B", theme::Accent::Neutral, "x.RS"},
           Case{{RowKind::File, git::RepoPath(".env")}, "\uE615", theme::Accent::Neutral, ".env"},
           Case{{RowKind::File, git::RepoPath("Jenkinsfile")}, "\uE775", theme::Accent::Teal, "Jenkinsfile"},
           Case{{RowKind::File, git::RepoPath("CMakeLists.txt")}, "\uE794", theme::Accent::Blue, "CMakeLists.txt"},
           Case{{RowKind::Folder, git::RepoPath("tools/build")}, "\uF07C", theme::Accent::Blue, "build"},
       }) {
    // Looked up by kind and path, because the list also holds folder rows and its order need not
    // be that of paths.
    const auto found = std::find(rows.begin(), rows.end(), k.row);
    ASSERT_NE(found, rows.end()) << k.name;
    const std::size_t index = static_cast<std::size_t>(found - rows.begin());
    const app::ContextSelection key{app::ContextSelection::StashFile{k.row, {}}};
    const ContextListRow out = render_tree_file_row(key, rows, index, theme);
    EXPECT_EQ(out.key, key);
    // Holds for the folder case too: these rows carry no toggle.
    EXPECT_FALSE(out.toggle);
    // The spans are prefix, icon, one blank and name. The check must stop the test, as the lines
    // below index all four.
    ASSERT_EQ(out.line.spans.size(), 4u);
    EXPECT_EQ(out.line.spans[0].style, theme::role_style(theme, theme::StyleRole::Muted));
    EXPECT_EQ(out.line.spans[1].text, k.icon) << k.name;
    EXPECT_EQ(out.line.spans[1].style, theme::accent_style(theme, k.accent)) << k.name;
    EXPECT_EQ(out.line.spans[2].text, " ");
    EXPECT_EQ(out.line.spans[3].text, k.name);
    EXPECT_EQ(out.line.spans[3].style, theme::role_style(theme, theme::StyleRole::Text));
    // tree_row_width is given the row alone, without the list, so the drawn prefix must have a
    // width that follows from the row itself and not from its neighbours.
    EXPECT_EQ(tui::line_width(out.line), app::tree_row_width(k.row)) << k.name;
  }
}

TEST(RowsTest, APaneTooSmallForItsInsideDrawsOnlyItsCornersAndRecordsNothing) {
  test::SnapshotBuilder repo;
  // The untracked file gives the pane a row that it could draw and record if there were room.
  repo.head({git::repository::HeadState::Unborn{"main"}}).path("a.txt", test::untracked());
  const auto snapshot = repo.snapshot();
  tui::Buffer buf({0, 0, 2, 2});
  HitEntries hits;
  // The frame inputs are made for an 80 by 24 screen; only the pane's area is 2 by 2, which the
  // borders use up in both directions.
  render_pane(buf, snapshot, theme::Theme{}, app::Pane::Changes, {0, 0, 2, 2}, frame_inputs(snapshot, {80, 24}), hits);
  EXPECT_EQ(test::buffer_row(buf, 0), "\u256d\u256e");
  EXPECT_EQ(test::buffer_row(buf, 1), "\u2570\u256f");
  EXPECT_TRUE(hits.empty());
}

TEST(RowsTest, MutedRowStyleLaysTheRowStateOverMuted) {
  const theme::Theme theme;
  const auto muted = theme::role_style(theme, theme::StyleRole::Muted);
  // Without a row state the style is plain Muted.
  EXPECT_EQ(muted_row_style(std::nullopt, theme), muted);
  for (const auto role : {theme::StyleRole::ListCursor, theme::StyleRole::RowCursor, theme::StyleRole::Marked}) {
    // The order matters: the state's style is patched onto Muted, so it wins where both set the
    // same thing.
    EXPECT_EQ(muted_row_style(role, theme), muted.patch(theme::role_style(theme, role)));
  }
}

}  // namespace
}  // namespace ovix::ui
