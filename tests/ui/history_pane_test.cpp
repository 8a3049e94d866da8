// The History pane on records filled in memory as the loads would fill them (a merge, a capped and
// loading history, an unborn HEAD, an expanded commit) and the commit-graph column as a table of
// lane layouts.
#include "ui/history/history_pane.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/history_items.hpp"
#include "app/history_rows.hpp"
#include "support/frame_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/snapshot_builder.hpp"
#include "support/temp_dir.hpp"
#include "theme/role_style.hpp"
#include "tui/text.hpp"
#include "ui/history/history_graph.hpp"
#include "ui/history/history_list.hpp"

namespace ovix::ui::history {
namespace {

using model::history::HistoryEntry;
using model::history::Lanes;
using test::capture_frame;
using test::object_id;
using test::SnapshotBuilder;

// Builds a row from lane data alone: before and after hold the ids whose lines run above and below
// the row, parents gives the column of each parent, and lane is the commit's own column. The
// commit stays empty, so the drawing can depend only on these and the root flag.
HistoryEntry entry(Lanes before, Lanes after, std::vector<std::size_t> parents, std::size_t lane, bool root = false) {
  HistoryEntry e;
  e.commit = std::make_shared<const git::history::Commit>();
  e.lane = lane;
  e.lanes_before = std::make_shared<const Lanes>(std::move(before));
  e.lanes_after = std::make_shared<const Lanes>(std::move(after));
  e.parent_lanes = std::make_shared<const std::vector<std::size_t>>(std::move(parents));
  e.is_root = root;
  return e;
}

TEST(HistoryGraphTest, RowTextTable) {
  struct Case {
    const char* what;
    HistoryEntry e;
    std::string text;
  };
  // Lane n is drawn at text column 2n, and the odd columns hold links or diagonals. When x moves
  // from lane 2 to lane 0, its line bends from column 4 to column 0, and the root in lane 3 stands
  // at column 6. A root is drawn as a diamond, other commits as a disc.
  const std::vector<Case> cases{
      {"single lane", entry({"a"}, {"b"}, {0}, 0), "\u25cf"},
      {"root alone", entry({"a"}, {}, {}, 0, true), "\u25c6"},
      {"lane 0 passes a commit in lane 1", entry({"x", "a"}, {"x", "b"}, {1}, 1), "\u2502 \u25cf"},
      {"merge into lane 1", entry({"a"}, {"b", "c"}, {0, 1}, 0), "\u25cf\u2500\u2510"},
      {"merge from the left", entry({}, {}, {1, 0}, 1), "\u250c\u2500\u25cf"},
      {"lane moves from 2 to 0", entry({"p", "q", "x", "a"}, {"x"}, {}, 3, true),
       "\u250c\u2500\u2500\u2500\u2518 \u25c6"},
      {"a crossing", entry({"a", "x", "y"}, {"y", "b", "x"}, {1}, 0), "\u25cf\u2500\u253c\u2500\u2524"},
      {"every lane ends", entry({"a", "x"}, {}, {}, 0, true), "\u25c6"},
      {"empty lane lists keep parents", entry({}, {}, {1}, 0), "\u25cf\u2500\u2510"},
      {"lanes right of a closed column step left together", entry({"r", "y", "z"}, {"y", "z"}, {}, 0, true),
       "\u25c6\u2571 \u2571"},
      {"a commit joins the line left of it; the lane between crosses",
       entry({"a", "s", "w"}, {"a", "s", "i"}, {0, 2}, 2), "\u251c\u2500\u253c\u2500\u25cf"},
      {"the first parent's line moves into the commit's column", entry({"a", "p"}, {"p"}, {0}, 0),
       "\u25cf\u2500\u2518"},
      {"a parent's line joins, the lane past it steps left",
       entry({"l", "c", "y", "q", "z"}, {"l", "q", "y", "z"}, {0, 1}, 1),
       "\u251c\u2500\u25cf\u2500\u253c\u2500\u2518\u2571"},
  };
  // The last case combines the moves: l stays in lane 0 and links to the commit at column 2, y
  // stays in lane 2 and is crossed, q joins from lane 3 with a bend at column 6, and z steps from
  // lane 4 to 3 as a diagonal at column 7.
  for (const auto& c : cases) EXPECT_EQ(row_text(c.e), c.text) << c.what;
}

TEST(HistoryGraphTest, LaneIndexesBeyondTheListsDoNotSizeTheBuffer) {
  // A model fault: a parent lane far past the lanes after. Drawn within the lanes it has.
  const auto faulty = entry({"a"}, {"b"}, {1'000'000'000}, 0);
  // A buffer sized by this parent lane would need about two billion cells. The row must stay a few
  // columns wide, with the commit still at its start.
  const std::string text = row_text(faulty);
  EXPECT_LE(tui::display_width(text), 5u);
  EXPECT_TRUE(text.starts_with("\u25cf"));
  // Here the commit's own lane is out of range. The shift is done in std::size_t because 1 << 40
  // does not fit an int. Only the width is checked, since the lanes have no column for this
  // commit.
  const auto far_lane = entry({"a"}, {"b"}, {0}, std::size_t{1} << 40);
  EXPECT_LE(tui::display_width(row_text(far_lane)), 5u);
}

class HistoryPaneTest : public ::testing::Test {
 protected:
  // Writes an empty configuration at the path config has already put into OVIX_CONFIG, before a
  // test body asks for a snapshot.
  HistoryPaneTest() { config_dir.write("config.toml", ""); }

  // The builder has to be filled with its history before this call. Tests then edit the returned
  // snapshot to bring about states such as a failed page load.
  app::AppSnapshot history_focused(SnapshotBuilder& repo, std::uint16_t width, std::uint16_t height) {
    return repo.size(width, height).then("FocusPane(history)").snapshot();
  }

  // Must stay above config, which takes its path from this directory during initialisation.
  test::TempDir config_dir;
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  theme::Theme theme;
};

std::string short7(const std::string& id) { return id.substr(0, 7); }

std::vector<HitEntry> entries_of(const HitMap& map, HitTarget::Kind kind) {
  std::vector<HitEntry> out;
  for (const auto& e : map.entries) {
    if (e.target.kind() == kind) out.push_back(e);
  }
  return out;
}

// One commit of a history given in Git's order: the commit at `index` gets `object_id(index + 1)`,
// its parents named by their indexes.
struct Listed {
  std::string subject;
  // Indexes into the same list. Children come before their parents in this order, so a parent's
  // index is higher than its child's.
  std::vector<std::size_t> parents;
  std::vector<std::string> refs;
};

// The history of `listed` on HEAD main at its first commit.
void history_of(SnapshotBuilder& repo, const std::vector<Listed>& listed) {
  std::vector<git::history::Commit> commits;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    std::vector<std::string> parents;
    // The shift by one matches the ids given to the commits below: index 2 stands for object_id(3)
    // in both places.
    for (const auto p : listed[i].parents) parents.push_back(object_id(static_cast<std::uint32_t>(p + 1)));
    commits.push_back(test::commit(object_id(static_cast<std::uint32_t>(i + 1)), std::move(parents), listed[i].subject,
                                   listed[i].refs));
  }
  // HEAD points at object_id(1), the first commit listed, so the list must hold at least one
  // commit for HEAD to name a commit that exists.
  repo.head({git::repository::HeadState::Branch{"main", object_id(1)}}).commits(std::move(commits));
}

// A linear history of `subjects`, newest first.
void linear_history(SnapshotBuilder& repo, const std::vector<std::string>& subjects) {
  std::vector<Listed> listed;
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    listed.push_back({subjects[i], {}, {}});
    // Each commit gets the next one as its parent and the last stays a root. For {"two", "one"}
    // the first has parent 1 and the second has none.
    if (i + 1 < subjects.size()) listed.back().parents = {i + 1};
  }
  // Needs at least one subject, because front() has no meaning on an empty list.
  listed.front().refs = {"HEAD -> refs/heads/main"};
  history_of(repo, listed);
}

// main and feature each one commit past the root, feature merged into main.
void merge_history(SnapshotBuilder& repo) {
  // The first parent is "main work", so the main line goes on in the merge's column and the
  // feature line opens the second. Both meet again at index 3, the root.
  history_of(repo, {{"merge", {1, 2}, {"HEAD -> refs/heads/main"}},
                    {"main work", {3}, {}},
                    {"feature work", {3}, {"refs/heads/feature"}},
                    {"root", {}, {}}});
}

TEST_F(HistoryPaneTest, MergeShowsGraphTitleAndRoot) {
  SnapshotBuilder repo;
  merge_history(repo);
  const std::string head = object_id(1);
  const auto snapshot = history_focused(repo, 120, 40);
  const auto c = capture_frame(snapshot, theme, {120, 40});
  const std::string& top = c.rows[1];
  EXPECT_TRUE(top.starts_with("\u256d History \u00b7 4 commit(s) \u2500")) << top;
  // The tail is copied from the row itself, so only the text up to "main)" is really compared. If
  // that text is missing, npos + 5 wraps to 4 and the comparison fails instead of substr throwing.
  EXPECT_EQ(c.rows[2], "\u2502\u25b8 \u25cf\u2500\u2510 " + short7(head) + " merge (HEAD -> refs/heads/main)" +
                           c.rows[2].substr(c.rows[2].find("main)") + 5))
      << c.rows[2];
  bool root_seen = false;
  // The diamond is searched for in the rows below the merge, so the test does not fix the line on
  // which the root is drawn.
  for (int y = 3; y < 7; ++y) root_seen = root_seen || c.rows[y].find("\u25c6") != std::string::npos;
  EXPECT_TRUE(root_seen);
  // Each commit row records two entries, one for the row and one for the toggle that expands it.
  EXPECT_EQ(entries_of(c.hits, HitTarget::Kind::Commit).size(), 4u);
  EXPECT_EQ(entries_of(c.hits, HitTarget::Kind::CommitToggle).size(), 4u);

  // The graph width the layout measures is the width drawn.
  for (const auto& e : *snapshot.history.entries) {
    // For the merge row both are 3: the commit, the link and the bend into the second lane.
    EXPECT_EQ(app::history_graph_width(*e), tui::display_width(row_text(*e))) << e->commit->subject;
  }
}

TEST_F(HistoryPaneTest, GraphWidthMatchesTheMeasureOnABranchyHistory) {
  // Four topics off main, two merged into main and topic1 merged into topic3.
  SnapshotBuilder repo;
  // Numbers in braces are positions in this list. "merge 2" joins "merge 0" at 2 and "topic 2" at
  // 5, and "back" joins "topic 3" at 3 and "topic 1" at 6, so several lines are open at once and
  // have to pass each other.
  history_of(repo, {{"merge 2", {2, 5}, {"HEAD -> refs/heads/main"}},
                    {"back", {3, 6}, {"refs/heads/topic3"}},
                    {"merge 0", {4, 7}, {}},
                    {"topic 3", {8}, {}},
                    {"main 3", {8}, {}},
                    {"topic 2", {9}, {"refs/heads/topic2"}},
                    {"topic 1", {10}, {"refs/heads/topic1"}},
                    {"topic 0", {11}, {"refs/heads/topic0"}},
                    {"main 2", {9}, {}},
                    {"main 1", {10}, {}},
                    {"main 0", {11}, {}},
                    {"base", {}, {}}});
  const auto snapshot = history_focused(repo, 80, 24);
  // Guards the loop below, which would pass without checking anything if the history were empty.
  ASSERT_GE(snapshot.history.entries->size(), 9u);
  for (const auto& e : *snapshot.history.entries) {
    EXPECT_EQ(app::history_graph_width(*e), tui::display_width(row_text(*e))) << e->commit->subject;
  }
}

TEST_F(HistoryPaneTest, TitleSuffixesErrorsAndEmptyHistory) {
  SnapshotBuilder repo;
  linear_history(repo, {"two", "one"});
  auto snapshot = history_focused(repo, 80, 24);
  // Both states are set at once, and the title must name only the cap. Clearing capped further
  // down lets the loading suffix appear.
  snapshot.history.capped = true;
  snapshot.view.history_pane.page_loading = true;
  auto c = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(c.rows[1].starts_with("\u256d History \u00b7 2 commit(s) \u00b7 capped \u2500")) << c.rows[1];

  snapshot.history.capped = false;
  c = capture_frame(snapshot, theme, {80, 24});
  EXPECT_TRUE(c.rows[1].starts_with("\u256d History \u00b7 2 commit(s) \u00b7 loading\u2026 \u2500")) << c.rows[1];

  snapshot.view.history_pane.page_failure = git::LoadFailure{};
  snapshot.view.history_pane.page_failure->message = "boom";
  snapshot.view.history_pane.search.input_active = true;
  c = capture_frame(snapshot, theme, {80, 24});
  // The message is 34 columns long and the borders add 2, which leaves 80 - 36 blanks.
  EXPECT_EQ(c.rows[2], "\u2502Could not load the next page: boom" + std::string(80 - 36, ' ') + "\u2502");
  // The two commits are still in the snapshot, but the failure is shown in their place, so there
  // is no commit to click.
  EXPECT_TRUE(entries_of(c.hits, HitTarget::Kind::Commit).empty());

  SnapshotBuilder unborn;
  // An unborn HEAD names a branch that has no commit yet, which is how a new repository starts.
  unborn.head({git::repository::HeadState::Unborn{"main"}});
  auto empty = history_focused(unborn, 80, 24);
  empty.view.history_pane.search.input_active = true;
  c = capture_frame(empty, theme, {80, 24});
  EXPECT_TRUE(c.rows[2].starts_with("\u2502No commits yet.")) << c.rows[2];
  // The search input is open, yet with no commits no search line may appear under the message.
  EXPECT_EQ(c.rows[3].find('/'), std::string::npos);
  EXPECT_TRUE(entries_of(c.hits, HitTarget::Kind::Commit).empty());
}

TEST_F(HistoryPaneTest, OffsetsScrollbarAndColumnShift) {
  SnapshotBuilder repo;
  std::vector<std::string> subjects;
  // Subjects count down from c30, so the newest commit is at index 0.
  for (int i = 30; i >= 1; --i) subjects.push_back("c" + std::to_string(i));
  linear_history(repo, subjects);
  auto snapshot = history_focused(repo, 80, 24);
  ASSERT_EQ(snapshot.history.entries->size(), 30u);
  // 10 list rows: a 12-row pane.
  tui::Buffer buf({0, 0, 60, 12});
  // With 30 commits and 10 visible rows the greatest useful offset is 20. An offset of 50 is
  // therefore cut to 20, and the first row drawn is entry 20.
  snapshot.view.scroll_offsets[app::Pane::History].vertical = 50;
  HitEntries hits;
  render_history_pane(buf, snapshot, theme, {0, 0, 60, 12}, {}, hits);
  const auto commits = [&] {
    std::vector<HitEntry> out;
    for (const auto& e : hits) {
      if (e.target.kind() == HitTarget::Kind::Commit) out.push_back(e);
    }
    return out;
  }();
  ASSERT_EQ(commits.size(), 10u);
  EXPECT_EQ(std::get<HitTarget::Commit>(commits.front().target.value).id, (*snapshot.history.entries)[20]->commit->id);
  EXPECT_EQ(commits.front().rect.width, 57);  // one column for the scrollbar
  bool thumb = false;
  for (const auto& e : hits) {
    if (e.target.kind() != HitTarget::Kind::Scrollbar) continue;
    ASSERT_TRUE(e.scrollbar.has_value());
    // The scrollbar's content is 30 - 10 = 20, the greatest offset, and not the number of commits.
    EXPECT_EQ(e.scrollbar->content, 20);
    EXPECT_EQ(e.scrollbar->viewport, 10);
    thumb = true;
  }
  // Without this flag the loop would pass even if no scrollbar had been recorded.
  EXPECT_TRUE(thumb);

  // The toggle stands at the left end of the row. A shift of three columns moves it out of view,
  // and its click entry has to go with it.
  snapshot.view.scroll_offsets[app::Pane::History].horizontal = 3;
  // Cleared so that the toggles recorded by the first drawing cannot be found by the check below.
  hits.clear();
  render_history_pane(buf, snapshot, theme, {0, 0, 60, 12}, {}, hits);
  for (const auto& e : hits) EXPECT_NE(e.target.kind(), HitTarget::Kind::CommitToggle);
}

// The pane alone at 100 x 12: its rows as text and its entries.
struct Drawn {
  std::vector<std::string> rows;
  tui::Buffer buffer;
  HitEntries hits;
};

Drawn draw_alone(const app::AppSnapshot& snapshot, const theme::Theme& theme) {
  // The buffer has the same 100 by 12 area as the pane, so row 0 and row 11 are the borders and
  // ten rows remain for the list.
  Drawn d{{}, tui::Buffer({0, 0, 100, 12}), {}};
  render_history_pane(d.buffer, snapshot, theme, {0, 0, 100, 12}, {}, d.hits);
  for (std::uint16_t y = 0; y < 12; ++y) d.rows.push_back(test::trimmed_row(d.buffer, y));
  return d;
}

TEST_F(HistoryPaneTest, ExpandedCommitShowsItsNoteThenItsFileTree) {
  SnapshotBuilder repo;
  linear_history(repo, {"two", "one"});
  auto snapshot = history_focused(repo, 100, 24);
  const std::string id = (*snapshot.history.entries)[0]->commit->id;
  snapshot.view.history_pane.expanded_commit = id;
  // Loading and an old failure are set together, and the note must speak of the loading. Once
  // files_loading is cleared, the same failure shows.
  snapshot.view.history_pane.files_loading = true;
  snapshot.view.history_pane.files_failure = git::LoadFailure{};
  snapshot.view.history_pane.files_failure->message = "old";
  auto d = draw_alone(snapshot, theme);
  EXPECT_NE(d.rows[1].find("\u25be \u25cf " + short7(id) + " two (HEAD -> refs/heads/main)  loading files\u2026"),
            std::string::npos)
      << d.rows[1];
  snapshot.view.history_pane.files_loading = false;
  d = draw_alone(snapshot, theme);
  EXPECT_NE(d.rows[1].find("main)  files unavailable: old"), std::string::npos) << d.rows[1];

  snapshot.view.history_pane.files_failure.reset();
  // The paths carry the id of the expanded commit. README.md is at the top level and m.rs two
  // folders down, so the tree has four rows: two files and two folders.
  snapshot.commit_files = std::make_shared<const git::history::ChangedPaths>(
      git::history::ChangedPaths{id, {"README.md", "src/deep/m.rs"}});
  snapshot.view.history_pane.file_cursor = model::path_tree::TreeRow{model::path_tree::RowKind::File, "src/deep/m.rs"};
  snapshot.view.history_pane.selected_commit = id;
  d = draw_alone(snapshot, theme);
  // The items are those the application counts, in its order.
  const HistoryList list = history_list(snapshot);
  const auto items = app::history_visible_items(snapshot.history, snapshot.view.history_pane.expanded_commit,
                                                snapshot.commit_files.get());
  // Asserted, because the loop reads both lists by the same index.
  ASSERT_EQ(list.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(list.item(i), items[i]) << i;
  // With the application's memo the list holds its very tree.
  auto shared = snapshot;
  shared.expanded_trees = app::refresh_expanded_trees(nullptr, shared.commit_files, {}, {});
  EXPECT_EQ(history_list(shared).files, shared.expanded_trees->commit_tree);
  // The commit is on row 1, and README.md, src, deep and m.rs follow on rows 2 to 5, each level
  // three columns further in. This text ends after 18 columns and the right border adds one, hence
  // 100 - 19 blanks.
  EXPECT_EQ(d.rows[2], "\u2502   \u251c\u2500 \uE73E README.md" + std::string(100 - 19, ' ') + "\u2502");
  EXPECT_EQ(d.rows[3], "\u2502   \u2514\u2500 \uF07C src" + std::string(100 - 13, ' ') + "\u2502");
  EXPECT_EQ(d.rows[5], "\u2502         \u2514\u2500 \uE7A8 m.rs" + std::string(100 - 20, ' ') + "\u2502");
  std::vector<HitEntry> rows;
  for (const auto& e : d.hits) {
    if (e.target.kind() == HitTarget::Kind::CommitRow) rows.push_back(e);
  }
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(std::get<HitTarget::CommitRow>(rows[0].target.value).file.file_value, 1);
  // The cursor band runs over the selected file row's full width, and only there.
  const auto band = theme::role_style(theme, theme::StyleRole::RowCursor).bg;
  ASSERT_TRUE(band.has_value());
  // Row 5 is m.rs, where the cursor is, and row 4 its folder. Column 90 lies past the text of
  // both, so only a band drawn across the row can colour it.
  EXPECT_EQ(d.buffer.cell(90, 5)->bg, *band);
  EXPECT_NE(d.buffer.cell(90, 4)->bg, *band);

  // A loaded but empty list has a note of its own, apart from loading and failure. The file cursor
  // still names m.rs, which this list no longer holds.
  snapshot.commit_files = std::make_shared<const git::history::ChangedPaths>(git::history::ChangedPaths{id, {}});
  d = draw_alone(snapshot, theme);
  EXPECT_NE(d.rows[1].find("main)  no modified files"), std::string::npos) << d.rows[1];
}

}  // namespace
}  // namespace ovix::ui::history
