// The Context pane on records filled in memory as the loads would fill them (summary lines, an
// operation in progress, branch, tag and stash rows) and on snapshots edited into states the
// loads do not reach here (remotes, upstream counts, list errors); the drawn rows are as wide as
// the application measures them.
#include "ui/context/context_pane.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/context_rows.hpp"
#include "support/frame_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/snapshot_builder.hpp"
#include "support/temp_dir.hpp"
#include "theme/role_style.hpp"
#include "tui/text.hpp"
#include "ui/context/context_rows.hpp"

namespace ovix::ui::context {
namespace {

using ChangeCode = git::status::ChangeCode;
using git::repository::OperationAction;
using test::object_id;
using test::SnapshotBuilder;

// Draws the pane by itself into an off-screen buffer and gives back its rows as text. The
// configuration path points to an empty file in a temporary directory, so the settings of the
// machine running the tests play no part.
class ContextPaneTest : public ::testing::Test {
 protected:
  ContextPaneTest() { config_dir.write("config.toml", ""); }

  // Snapshots come back by value, so tests edit fields freely to reach further states. The size
  // given here is the builder's; draw() chooses that of the pane.
  app::AppSnapshot loaded(SnapshotBuilder& repo) { return repo.size(120, 40).then("FocusPane(context)").snapshot(); }

  // The pane alone, 100 x 16: rows as text, buffer and entries.
  struct Drawn {
    std::vector<std::string> rows;
    // A placeholder, since draw() replaces it with a buffer of the requested size.
    tui::Buffer buffer{tui::Rect{0, 0, 100, 16}};
    HitEntries hits;
  };
  Drawn draw(const app::AppSnapshot& snapshot, std::uint16_t width = 100, std::uint16_t height = 16) {
    Drawn d;
    d.buffer = tui::Buffer({0, 0, width, height});
    render_context_pane(d.buffer, snapshot, theme, {0, 0, width, height}, {}, d.hits);
    // Indices in rows are screen rows: 0 is the top border, 1 and 2 hold the summary, and the list
    // usually starts at 3.
    for (std::uint16_t y = 0; y < height; ++y) {
      std::string row = test::trimmed_row(d.buffer, y);
      // Inside the borders, trailing blanks removed.
      if (row.starts_with("\u2502")) row.erase(0, 3);
      // The border character is three bytes long in UTF-8.
      if (row.ends_with("\u2502")) row.erase(row.size() - 3);
      // For a row of blanks the search returns npos, and adding one wraps to 0, so the row becomes
      // an empty string.
      row.erase(row.find_last_not_of(' ') + 1);
      d.rows.push_back(row);
    }
    return d;
  }

  test::TempDir config_dir;
  // Declared after config_dir because its initialiser uses that path; being destroyed in reverse
  // order, it also goes before the directory does.
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  theme::Theme theme;
};

// An id shorter than seven characters comes back whole.
std::string short7(const std::string& id) { return id.substr(0, 7); }

// HEAD on main at `object_id(1)`, the commit "one".
void one_commit(SnapshotBuilder& repo) {
  repo.commits({test::commit(object_id(1), {}, "one", {"HEAD -> refs/heads/main"})});
}

TEST_F(ContextPaneTest, SummaryLinesOfReadyStates) {
  SnapshotBuilder repo;  // b and c added to the index
  one_commit(repo);
  repo.path("b", test::tracked(ChangeCode::Added, std::nullopt))
      .path("c", test::tracked(ChangeCode::Added, std::nullopt));
  auto snapshot = loaded(repo);
  auto d = draw(snapshot);
  // Pins the title up to the first dash only: the right-hand side takes the rest from the row
  // itself, skipping the three bytes of that dash.
  EXPECT_EQ(d.rows[0], "\u256d Branches \u2500" + d.rows[0].substr(d.rows[0].find("\u2500") + 3));
  EXPECT_EQ(d.rows[1], "HEAD main \u00b7 staged 2 \u00b7 c commit ready \u00b7 A amend (confirm)");
  EXPECT_EQ(d.rows[2], "No upstream  \u00b7 P chooses push destination");

  // Both counts are zero, which the pane words as synced instead of showing arrows.
  snapshot.upstream =
      git::remote::ConfiguredUpstream{"origin", "refs/heads/main", "refs/remotes/origin/main", object_id(1), 0, 0};
  d = draw(snapshot);
  EXPECT_EQ(d.rows[2], "Upstream origin/main  \u2713 synced  \u00b7 " + short7(object_id(1)));
  snapshot.upstream->ahead = 2;
  // An absent count means unknown, not zero: it is drawn as a question mark beside the known 2
  // ahead.
  snapshot.upstream->behind.reset();
  d = draw(snapshot);
  EXPECT_EQ(d.rows[2], "Upstream origin/main  \u21912  \u2193?  \u00b7 " + short7(object_id(1)));
  // A column offset shifts the summary too.
  snapshot.view.scroll_offsets[app::Pane::Context].horizontal = 5;
  d = draw(snapshot);
  // Five columns are gone from the left, exactly "HEAD " with its blank.
  EXPECT_EQ(d.rows[1], "main \u00b7 staged 2 \u00b7 c commit ready \u00b7 A amend (confirm)");

  SnapshotBuilder unborn;
  // A branch without commits can take a first commit, so committing is ready, but there is nothing
  // to amend.
  unborn.head({git::repository::HeadState::Unborn{"main"}}).path("x", test::tracked(ChangeCode::Added, std::nullopt));
  d = draw(loaded(unborn));
  EXPECT_EQ(d.rows[1], "HEAD main \u00b7 staged 1 \u00b7 c commit ready \u00b7 A HEAD has no commit to amend");
}

TEST_F(ContextPaneTest, MergeConflictShowsTheOperationAndTheFirstConflict) {
  // main merging other, f changed on both sides: only abort until f is resolved.
  const std::array<std::string, 3> stages{object_id(11), object_id(12), object_id(13)};
  SnapshotBuilder repo;
  // The pane offers the actions listed here and no others, so with Abort alone no continue key
  // appears in the row.
  repo.operation(git::repository::OperationKind::Merge, {OperationAction::Abort})
      .path("f", test::both_modified(stages));
  auto d = draw(loaded(repo));
  EXPECT_EQ(d.rows[1], "merge in progress \u00b7 X abort");
  // Git numbers the stages of a conflicted path 1 for the common base, 2 for our side and 3 for
  // theirs.
  EXPECT_EQ(d.rows[2], "f \u00b7 1:" + short7(stages[0]) + " 2:" + short7(stages[1]) + " 3:" + short7(stages[2]));
  EXPECT_EQ(d.rows[3], "external editor \u2192 s stage \u2192 continue");
  const auto warning = theme::role_style(theme, theme::StyleRole::Warning).fg;
  // A role may come without a foreground, so this is asserted before the value is read.
  ASSERT_TRUE(warning.has_value());
  // Column 1 of row 1 is the first cell inside the border, where the operation's text begins.
  EXPECT_EQ(d.buffer.cell(1, 1)->fg, *warning);

  SnapshotBuilder resolved;  // f added: the merge may continue
  resolved.operation(git::repository::OperationKind::Merge, {OperationAction::Continue, OperationAction::Abort})
      .path("f", test::tracked(ChangeCode::Modified, std::nullopt));
  d = draw(loaded(resolved));
  EXPECT_EQ(d.rows[1], "merge in progress \u00b7 C continue \u00b7 X abort");
  // The text of this row is left open; it just must not be the HEAD summary.
  EXPECT_EQ(d.rows[2].find("HEAD"), std::string::npos);
}

TEST_F(ContextPaneTest, BranchTagAndStashRowsWithTheirEntries) {
  // Branch topic and the annotated tag v1.0 on HEAD; a stash of two new files.
  const std::string head = object_id(1);
  const std::string stash = object_id(3);
  SnapshotBuilder repo;
  one_commit(repo);
  repo.branches({{"refs/heads/main", "main", head, std::nullopt, 0, 0, true},
                 {"refs/heads/topic", "topic", head, std::nullopt, 0, 0, false}})
      .tags({{"refs/tags/v1.0", "v1.0", object_id(2), head}})
      .stashes({test::stash(0, stash, head, "main", "msg", {"d/s.rs", "t.md"})});
  auto snapshot = loaded(repo);
  // Upstreams and counts are set by hand here, through the mutable access that edit() gives to the
  // list.
  auto& branches = snapshot.branches.edit();
  branches[0].upstream = "origin/main";  // main first: sorted by name
  branches[1].upstream = "main";
  branches[1].ahead = 3;
  auto d = draw(snapshot);
  EXPECT_EQ(d.rows[3], "\u25cf main \u2192 origin/main \u00b7 synced");
  // Behind is still 0 and is left out, so the 3 ahead stands alone.
  EXPECT_EQ(d.rows[4], "  topic \u2192 main  \u21913");
  // Asserted first, so that a missing entry ends the test instead of indexing past the end.
  ASSERT_GE(d.hits.size(), 2u);
  EXPECT_EQ(d.hits[0].target, HitTarget{HitTarget::Branch{"refs/heads/main"}});

  snapshot.view.context_pane.tab = app::ContextTab::Tags;
  d = draw(snapshot);
  EXPECT_EQ(d.rows[3], "\u25c6 v1.0  " + short7(head));  // the commit, not the tag object

  snapshot.view.context_pane.tab = app::ContextTab::Stashes;
  ASSERT_EQ(snapshot.stashes.size(), 1u);
  // Expansion is stored by key and not by position in the list.
  const auto key = snapshot.stashes[0].key;
  d = draw(snapshot);
  EXPECT_EQ(d.rows[3], "\u25b8 \U000F0193 stash@{0}  " + short7(stash) + "  On main: msg");
  snapshot.view.context_pane.expanded_stashes.insert(key);
  snapshot.view.scroll_offsets[app::Pane::Context].horizontal = 4;
  // Two border columns plus two for the list. With an offset of 4 the arrow itself has scrolled
  // out of view.
  d = draw(snapshot, 2 + 2, 16);  // a list two columns wide
  std::size_t toggles = 0;
  for (const auto& e : d.hits) {
    if (e.target.kind() != HitTarget::Kind::StashToggle) continue;
    ++toggles;
    // The clickable area is as wide as the visible list, though the arrow is no longer in it.
    EXPECT_EQ(e.rect.width, 2);
  }
  EXPECT_EQ(toggles, 1u);  // recorded under a column offset too
  snapshot.view.scroll_offsets[app::Pane::Context].horizontal = 0;
  d = draw(snapshot);
  EXPECT_EQ(d.rows[3], "\u25be \U000F0193 stash@{0}  " + short7(stash) + "  On main: msg");
  // The paths d/s.rs and t.md become a tree: the directory gets a row of its own, with its file
  // one level below it.
  EXPECT_EQ(d.rows[4], "   \u251c\u2500 \uF07C d");
  EXPECT_EQ(d.rows[5], "   \u2502  \u2514\u2500 \uE7A8 s.rs");
  EXPECT_EQ(d.rows[6], "   \u2514\u2500 \uE73E t.md");
  std::size_t file_rows = 0;
  for (const auto& e : d.hits) {
    if (e.target.kind() != HitTarget::Kind::StashRow) continue;
    ++file_rows;
    EXPECT_EQ(std::get<HitTarget::StashRow>(e.target.value).file.file_value, 0);
  }
  // The directory row counts too: d, s.rs and t.md.
  EXPECT_EQ(file_rows, 3u);
}

TEST_F(ContextPaneTest, RemotesErrorsAndLoading) {
  SnapshotBuilder repo;
  one_commit(repo);
  auto snapshot = loaded(repo);
  snapshot.view.context_pane.tab = app::ContextTab::Remotes;
  snapshot.remotes = {};
  snapshot.view.context_pane.remotes_loading = true;
  // Set together with loading to show that the loading text wins and no search row is drawn below
  // it.
  snapshot.view.context_pane.search.input_active = true;
  auto d = draw(snapshot);
  EXPECT_EQ(d.rows[3], "Loading repository context\u2026");
  EXPECT_EQ(d.rows[4], "");  // no search row

  snapshot.view.context_pane.remotes_loading = false;
  snapshot.view.context_pane.search.input_active = false;
  // One remote for each form of the row: the same URL for fetch and push, no URL at all, and two
  // that differ.
  snapshot.remotes = {
      {"origin", "origin", {"https://example.com/a.git"}, {"https://example.com/a.git"}, "0123456789abcdef"},
      {"none", "none", {}, {}, "abc"},
      {"split", "split", {"https://f.example/x"}, {"ssh://p.example/x"}, std::nullopt},
  };
  d = draw(snapshot);
  // A URL shared by fetch and push is shown once without labels, and the tip is cut to seven
  // characters.
  EXPECT_EQ(d.rows[3], "\u25c6 origin  https://example.com/a.git \u00b7 branch tip 0123456");
  // This remote has a tip as well, but without a URL the row does not mention it.
  EXPECT_EQ(d.rows[4], "\u25c6 none  (no fetch URL)");
  EXPECT_EQ(d.rows[5], "\u25c6 split  fetch https://f.example/x  push ssh://p.example/x");

  snapshot.view.context_pane.tab = app::ContextTab::Tags;
  // The failure takes the place of the list, while the summary above it is still drawn in full.
  snapshot.view.context_pane.refs_failure = git::LoadFailure{"refs went wrong", std::nullopt, {}};
  d = draw(snapshot);
  EXPECT_EQ(d.rows[1], "HEAD main \u00b7 staged 0 \u00b7 c no staged changes \u00b7 A amend (confirm)");
  EXPECT_EQ(d.rows[3], "Context data unavailable");
  EXPECT_EQ(d.rows[4], "refs went wrong");
}

TEST_F(ContextPaneTest, DrawnRowsAreAsWideAsTheirMeasures) {
  // The names mix narrow, wide and combining characters, so counting bytes would give wrong
  // widths: "t日本" is 7 bytes but 5 columns.
  const std::vector<git::BranchRef> branches{
      {"refs/heads/main", "main", "1", "origin/main", 0, 0, true},
      {"refs/heads/t", "t\u65e5\u672c", "1", "up", 3, 2, false},
      {"refs/heads/x", "x", "1", std::nullopt, 0, 0, false},
  };
  // The second tag has a combining accent in its name and an id shorter than the usual seven
  // characters.
  const std::vector<git::TagRef> tags{{"refs/tags/v", "v", "1234567890", "abcdef0123"},
                                      {"refs/tags/s", "e\u0301", "12", "12"}};
  const std::vector<git::remote::RemoteEntry> remotes{
      {"o", "o", {"u"}, {"u"}, "0123456789"}, {"n", "n", {}, {}, std::nullopt}, {"p", "p", {"f"}, {"g"}, "short"}};
  app::AppSnapshot snapshot;
  const MatchSet none;
  // The pane draws these rows in one place and the application measures them in another, so a
  // change to the text of a row needs the same change in its measure. Passing a span of one
  // compares each row with its own width.
  for (const auto& b : branches) {
    EXPECT_EQ(tui::line_width(branch_row(b, snapshot, theme, none).line), app::measure_branch_rows(std::span(&b, 1), 0))
        << b.name;
  }
  for (const auto& t : tags) {
    EXPECT_EQ(tui::line_width(tag_row(t, snapshot, theme, none).line), app::measure_tag_rows(std::span(&t, 1), 0));
  }
  for (const auto& r : remotes) {
    EXPECT_EQ(tui::line_width(remote_row(r, snapshot, theme, none).line), app::measure_remote_rows(std::span(&r, 1), 0))
        << r.name;
  }
}

TEST_F(ContextPaneTest, MatchedRowIsMarkedAndTheCursorBandStillRuns) {
  SnapshotBuilder repo;
  one_commit(repo);
  auto snapshot = loaded(repo);
  // The same branch is both selected and matched, so both styles compete for one row.
  snapshot.view.context_pane.selected_branch = "refs/heads/main";
  snapshot.view.context_pane.search.matches = {app::ContextSelection{app::ContextSelection::Branch{"refs/heads/main"}}};
  // Calling the row builder directly needs the matches as a set; the pane drawn below gets just
  // the snapshot.
  const MatchSet matches(snapshot.view.context_pane.search.matches.begin(),
                         snapshot.view.context_pane.search.matches.end());
  const auto row = branch_row(snapshot.branches[0], snapshot, theme, matches);
  EXPECT_EQ(row.line.style, theme::role_style(theme, theme::StyleRole::Marked));
  const auto d = draw(snapshot);
  const auto band = theme::role_style(theme, theme::StyleRole::RowCursor).bg;
  ASSERT_TRUE(band.has_value());
  // Row 3 is the branch and column 80 lies far to the right of its short text, so the band must
  // fill the row instead of ending with the name.
  EXPECT_EQ(d.buffer.cell(80, 3)->bg, *band);
}

}  // namespace
}  // namespace ovix::ui::context
