// The Preview's row area: a prepared diff of a real repository (Git's own patch and index
// identity, which decide the actionable hunks) drawn under the pane's offsets in a record filled
// in memory, with its scrollbars, its `hunk` entries and the wrap geometry the application pages by.
#include "ui/preview_rows.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/preview_geometry.hpp"
#include "diff/render/build_rows.hpp"
#include "support/frame_capture.hpp"
#include "support/git_repo.hpp"
#include "support/prepared_diff.hpp"
#include "support/scoped_env.hpp"
#include "support/snapshot_builder.hpp"
#include "support/temp_dir.hpp"
#include "ui/preview_pane.hpp"

namespace ovix::ui {
namespace {

using test::GitRepo;

class PreviewRowsTest : public ::testing::Test {
 protected:
  // The diff is only read: one acquisition serves the suite, each test drawing its own copy.
  static void SetUpTestSuite() {
    GitRepo repo;
    repo.commit_file("a.txt", "one\ntwo\nthree\n", "base");
    repo.sh("printf 'one\\n2\\nthree\\n' > a.txt");
    acquired = test::prepare_repo_diff(repo, {git::diff::DiffTarget::Worktree{}}, {"a.txt"});
  }
  static void TearDownTestSuite() { acquired.reset(); }

  PreviewRowsTest() {
    config_dir.write("config.toml", "");
    test::SnapshotBuilder record;  // the repository's state: a.txt changed since "base"
    record.commits({test::commit(test::object_id(1), {}, "base", {"HEAD -> refs/heads/main"})})
        .path("a.txt", test::tracked(std::nullopt, git::status::ChangeCode::Modified));
    snapshot = record.snapshot();
    diff = std::make_shared<diff::PreparedDiff>(*acquired);
    show(diff::render::build_diff_rows(diff->diff, {diff->key, false, false}));
  }

  void show(diff::DiffPresentation presentation) {
    snapshot.view.preview_pane.presentation =
        app::PreviewPresentation{diff, std::make_shared<const diff::DiffPresentation>(std::move(presentation))};
  }

  struct Drawn {
    std::vector<std::string> rows;
    HitEntries hits;
    std::vector<HitEntry> of(bool hunks) const {
      std::vector<HitEntry> out;
      for (const auto& h : hits) {
        if (std::holds_alternative<HitTarget::Hunk>(h.target.value) == hunks && (hunks || h.scrollbar))
          out.push_back(h);
      }
      return out;
    }
  };
  Drawn draw(std::uint16_t width, std::uint16_t height) {
    Drawn d;
    tui::Buffer buffer({0, 0, width, height});
    render_detail_pane(buffer, snapshot, theme, {0, 0, width, height}, {}, d.hits);
    for (std::uint16_t y = 0; y < height; ++y) d.rows.push_back(test::trimmed_row(buffer, y));
    return d;
  }

  test::TempDir config_dir;
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  static inline std::optional<diff::PreparedDiff> acquired;
  app::AppSnapshot snapshot;
  std::shared_ptr<diff::PreparedDiff> diff;
  theme::Theme theme;
};

TEST_F(PreviewRowsTest, RowsHunkEntriesAndOffsets) {
  Drawn d = draw(24, 8);
  ASSERT_EQ(d.rows.size(), 8u);
  EXPECT_EQ(d.rows[1], "\u2502      a.txt \u00b7 modified\u2502");
  EXPECT_EQ(d.rows[3], "\u25021 1 \u2502 one" + std::string(13, ' ') + "\u2502");
  // One actionable hunk: its header row, over the list width.
  auto hunks = d.of(true);
  ASSERT_EQ(hunks.size(), 1u);
  EXPECT_EQ(hunks[0].rect, (tui::Rect{1, 2, 22, 1}));
  EXPECT_EQ(hunks[0].layer, 3);
  EXPECT_TRUE(d.of(false).empty()) << "everything fits: no scrollbar";

  // Four rows high: a vertical bar, and a stored offset past the end is clamped to the last
  // full window.
  snapshot.view.scroll_offsets[app::Pane::Preview].vertical = 50;
  d = draw(25, 6);
  EXPECT_TRUE(d.rows[1].starts_with("\u25021 1 \u2502 one ")) << d.rows[1];
  EXPECT_TRUE(d.rows[4].starts_with("\u25023 3 \u2502 three ")) << d.rows[4];
  EXPECT_TRUE(d.of(true).empty()) << "the hunk header is scrolled away";
  auto bars = d.of(false);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars[0].rect, (tui::Rect{23, 1, 1, 4}));

  // Narrow: a horizontal bar on the last list row, the horizontal offset clamped.
  snapshot.view.scroll_offsets[app::Pane::Preview] = {};
  snapshot.view.scroll_offsets[app::Pane::Preview].horizontal = 100;
  d = draw(14, 12);
  bars = d.of(false);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(bars[0].rect, (tui::Rect{1, 10, 12, 1}));
  EXPECT_EQ(d.rows[1], "\u2502      dified\u2502") << "content 22 wide in 12 columns: offset 10";
}

TEST_F(PreviewRowsTest, HunkEntriesOnlyForActionableHunks) {
  EXPECT_EQ(draw(24, 8).of(true).size(), 1u);
  const struct {
    const char* what;
    void (*change)(git::diff::ExactDiff&);
  } cases[] = {
      {"no identity", [](git::diff::ExactDiff& d) { d.identity.reset(); }},
      {"whitespace ignored", [](git::diff::ExactDiff& d) { d.request.ignore_whitespace = true; }},
      {"truncated", [](git::diff::ExactDiff& d) { d.notices.push_back({}); }},
  };
  const auto original = diff;
  for (const auto& c : cases) {
    diff = std::make_shared<diff::PreparedDiff>(*original);
    c.change(diff->diff);
    show(diff::render::build_diff_rows(diff->diff, {diff->key, false, false}));
    EXPECT_TRUE(draw(24, 10).of(true).empty()) << c.what;
  }
}

TEST_F(PreviewRowsTest, WrapFillsTheRowsBeforeTakingAColumn) {
  // Body 20 wide, 6 high (pane 22 x 8): the gutter takes 6, so 14 columns of text a line.
  snapshot.view.preview_pane.preferences.word_wrap = true;
  const auto rows_of = [](std::size_t lines) {
    std::vector<diff::DiffRow> rows;
    for (std::size_t i = 0; i < lines; ++i) {
      auto& row = rows.emplace_back();
      row.kind = diff::RowKind::Context;
      row.old_number = row.new_number = 1;
      row.text = std::string(14, static_cast<char>('a' + i));
    }
    diff::DiffPresentation p;
    p.rows = std::make_shared<const std::vector<diff::DiffRow>>(std::move(rows));
    p.largest_line_number = 1;
    return p;
  };
  show(rows_of(6));
  Drawn d = draw(22, 8);
  EXPECT_TRUE(d.of(false).empty());
  EXPECT_EQ(d.rows[6], "\u25021 1 \u2502 ffffffffffffff\u2502");
  // One line more: the bar takes a column and every row wraps at 13.
  show(rows_of(7));
  d = draw(22, 8);
  ASSERT_FALSE(d.of(false).empty());
  EXPECT_TRUE(d.rows[1].starts_with("\u25021 1 \u2502 aaaaaaaaaaaaa")) << d.rows[1];
  EXPECT_TRUE(d.rows[2].starts_with("\u2502      a" + std::string(12, ' '))) << d.rows[2];
  const auto g = app::preview_geometry(*snapshot.view.preview_pane.presentation->presentation, 20, 6, true);
  EXPECT_TRUE(g.vertical_bar);
  EXPECT_EQ(g.total_lines, 14u);
  EXPECT_EQ(g.list_width, 19);
}

TEST_F(PreviewRowsTest, WrappedHunkHeaderEntriesSpanTheirLines) {
  snapshot.view.preview_pane.preferences.word_wrap = true;
  // 13 columns: the 6-column gutter leaves 7, so "Change 1 of 1" takes two lines.
  Drawn d = draw(15, 14);
  auto hunks = d.of(true);
  ASSERT_EQ(hunks.size(), 1u);
  EXPECT_EQ(hunks[0].rect.height, 2);
  // Scrolled to the header's last line: the entry keeps only that line.
  snapshot.view.scroll_offsets[app::Pane::Preview].vertical = 5;
  d = draw(15, 7);
  hunks = d.of(true);
  ASSERT_EQ(hunks.size(), 1u);
  EXPECT_EQ(hunks[0].rect, (tui::Rect{1, 1, 12, 1}));
}

TEST_F(PreviewRowsTest, AFiveDigitLineNumberMakesAFourteenColumnGutter) {
  diff::DiffRow row;
  row.kind = diff::RowKind::Context;
  row.old_number = 12345;
  row.new_number = 12345;
  row.text = "x";
  diff::DiffPresentation p;
  p.rows = std::make_shared<const std::vector<diff::DiffRow>>(std::vector<diff::DiffRow>{row});
  p.largest_line_number = 12345;
  show(p);
  EXPECT_EQ(draw(20, 3).rows[1], "\u250212345 12345 \u2502 x   \u2502");
}

}  // namespace
}  // namespace ovix::ui
