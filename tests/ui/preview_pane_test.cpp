// The Preview pane around its rows: title, toggle buttons on the bottom border, detail lines of
// the History and Context selections, the header and body split and the body messages.
#include "ui/preview_pane.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "support/frame_capture.hpp"
#include "support/scoped_env.hpp"
#include "support/snapshot_builder.hpp"
#include "support/temp_dir.hpp"
#include "theme/role_style.hpp"

namespace ovix::ui {
namespace {

using test::SnapshotBuilder;

// Draws the pane into a memory buffer and checks the text, colours and hit entries that come out.
// A test builds one snapshot, edits its view fields in place and draws again, so a later step
// starts from whatever the earlier ones left set. The fixture keeps the user's own settings out by
// pointing OVIX_CONFIG at an empty file in a temporary directory.
class PreviewPaneTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so OVIX_CONFIG already names the file when it is
  // written here. It has to exist before the first draw, not before the variable.
  PreviewPaneTest() { config_dir.write("config.toml", ""); }

  struct Drawn {
    std::vector<std::string> rows;
    // A placeholder of no size; draw() replaces it once the width and height are known.
    tui::Buffer buffer{tui::Rect{}};
    HitEntries hits;
  };
  // The pane starts at the buffer's origin, so pane and buffer coordinates agree: row 0 is the
  // title border and row height - 1 the bottom one. Each call fills a new Drawn, so entries of an
  // earlier draw do not mix into hits.
  Drawn draw(const app::AppSnapshot& snapshot, std::uint16_t width, std::uint16_t height) {
    Drawn d;
    d.buffer = tui::Buffer({0, 0, width, height});
    render_detail_pane(d.buffer, snapshot, theme, {0, 0, width, height}, {}, d.hits);
    for (std::uint16_t y = 0; y < height; ++y) d.rows.push_back(test::trimmed_row(d.buffer, y));
    return d;
  }
  // Takes the frame off a row. The border character is three bytes in UTF-8, hence the erase
  // lengths. The right border must go first, or the blanks before it would not be trailing. A
  // blank row ends up empty, since npos + 1 is 0. Leading blanks stay, which the check of the
  // indented body line depends on.
  static std::string inside(std::string row) {
    if (row.starts_with("\u2502")) row.erase(0, 3);
    if (row.ends_with("\u2502")) row.erase(row.size() - 3);
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
  }

  test::TempDir config_dir;
  // Declared after config_dir because its initializer reads that path; members are destroyed in
  // reverse, so this one goes before the directory.
  test::ScopedEnv config{"OVIX_CONFIG", (config_dir / "config.toml").string()};
  theme::Theme theme;
};

// n counts copies, not bytes: 28 copies of a three-byte border character are 28 columns. Zero or a
// negative n gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(PreviewPaneTest, TogglesTitleAndMessageWithNothingPrepared) {
  SnapshotBuilder repo;
  repo.commits({test::commit(test::object_id(1), {}, "one", {"HEAD -> refs/heads/main"})});
  auto snapshot = repo.snapshot();
  // With no presentation, no load and no error, the body falls back to its hint to select a path.
  snapshot.view.preview_pane.presentation.reset();
  snapshot.view.preview_pane.loading = false;
  snapshot.view.preview_pane.error.reset();

  // At 53 columns the buttons use their short form. Corners, labels and blanks take 25 columns,
  // leaving 28 for the line. The long form takes 53 by itself, so it appears at 54, where one
  // column of line is left.
  auto d = draw(snapshot, 53, 8);
  EXPECT_EQ(d.rows[7],
            "\u2570 i \u25cb \u00b7 o \u25cb \u00b7 w \u25cb \u00b7 z \u25cb " + repeat("\u2500", 53 - 25) + "\u256f");
  std::vector<HitEntry> buttons;
  for (const auto& e : d.hits) {
    if (e.target.kind() == HitTarget::Kind::Button) buttons.push_back(e);
  }
  ASSERT_EQ(buttons.size(), 4u);
  // The first entry covers columns 1 to 4, from the blank after the corner to the circle. The last
  // covers 19 to 23, as it also takes the blank after its circle.
  EXPECT_EQ(buttons[0].rect, (tui::Rect{1, 7, 4, 1}));
  EXPECT_EQ(buttons[3].rect, (tui::Rect{19, 7, 5, 1}));

  d = draw(snapshot, 54, 8);
  EXPECT_EQ(d.rows[7], "\u2570 i \u25cb inline \u00b7 o \u25cb whole \u00b7 w \u25cb ignore ws \u00b7 z \u25cb wrap " +
                           repeat("\u2500", 54 - 53) + "\u256f");
  EXPECT_EQ(d.rows[0],
            "\u256d Diff \u00b7 selection \u00b7 patch \u00b7 unified " + repeat("\u2500", 54 - 38) + "\u256e");
  EXPECT_EQ(inside(d.rows[1]), "Select a changed path to review its diff.");
  // Only buttons that end left of the right border get entries.
  d = draw(snapshot, 20, 8);
  // The fourth button would start at column 19, which is the right border's own column at this
  // width, so three remain.
  std::size_t count = 0;
  for (const auto& e : d.hits) count += e.target.kind() == HitTarget::Kind::Button;
  EXPECT_EQ(count, 3u);

  snapshot.view.preview_pane.preferences.whitespace = config::WhitespaceMode::IgnoreAllSpace;
  snapshot.view.preview_pane.loading = true;
  d = draw(snapshot, 90, 8);
  EXPECT_TRUE(
      d.rows[0].starts_with("\u256d Diff \u00b7 selection \u00b7 patch \u00b7 unified \u00b7 \u26a0 WS IGNORED "
                            "\u00b7 loading\u2026 \u2500"))
      << d.rows[0];
  EXPECT_EQ(inside(d.rows[1]), "Loading built-in diff\u2026");
  // This cell lies below and to the right of the one-line message, so the warning background must
  // fill the body and not only the text.
  EXPECT_EQ(d.buffer.cell(60, 3)->bg, theme::role_style(theme, theme::StyleRole::Warning).bg.value_or(tui::Color{}));

  // loading is still true from the step before, so this also shows that an error wins over a
  // running load in the body.
  snapshot.view.preview_pane.error = "no such path";
  d = draw(snapshot, 90, 8);
  EXPECT_EQ(inside(d.rows[1]), "Diff unavailable");
  EXPECT_EQ(inside(d.rows[2]), "no such path");
}

// The body's message colours its text only: the blank cells around it stay as the pane draws
// them, so that moving between paths (a message, then the rows, then a message) rewrites the
// message's rows and not every row of the body.
TEST_F(PreviewPaneTest, MessagesLeaveTheBlankBodyCellsAsThePaneDrawsThem) {
  SnapshotBuilder repo;
  repo.commits({test::commit(test::object_id(1), {}, "one", {"HEAD -> refs/heads/main"})});
  auto snapshot = repo.snapshot();
  snapshot.view.preview_pane.presentation.reset();
  // Sets all three inputs on every call, because snapshot is captured by reference and would
  // otherwise carry over the state of the last call.
  const auto body_cells = [&](bool loading, std::optional<std::string> error, bool warning) {
    snapshot.view.preview_pane.loading = loading;
    snapshot.view.preview_pane.error = std::move(error);
    snapshot.view.preview_pane.preferences.whitespace =
        warning ? config::WhitespaceMode::IgnoreAllSpace : config::WhitespaceMode::Exact;
    auto d = draw(snapshot, 60, 8);
    std::vector<tui::Cell> cells;
    // Inside a 60 by 8 frame the columns are 1 to 58 and the rows 1 to 6. The messages here need
    // at most rows 1 and 2, so rows 4 to 6 are blank in each state compared.
    for (std::uint16_t y = 4; y < 7; ++y) {
      for (std::uint16_t x = 1; x < 59; ++x) cells.push_back(*d.buffer.cell(x, y));
    }
    return std::pair{d, cells};
  };
  const auto [loading, blank] = body_cells(true, std::nullopt, false);
  EXPECT_EQ(inside(loading.rows[1]), "Loading built-in diff\u2026");
  const auto text = *loading.buffer.cell(1, 1);
  EXPECT_EQ(text.fg, theme::role_style(theme, theme::StyleRole::Info).fg.value_or(tui::Color{}));
  EXPECT_EQ(blank.front().fg, theme::role_style(theme, theme::StyleRole::Panel).fg.value_or(tui::Color{}));
  // The message is 22 columns wide and starts at column 1, so column 40 is well past its end.
  EXPECT_NE(*loading.buffer.cell(40, 1), text) << "the text's colour ends with the text";
  // The loading state's blank cells are the reference; the error and the plain hint must leave the
  // same ones.
  EXPECT_EQ(body_cells(false, "no such path", false).second, blank);
  EXPECT_EQ(body_cells(false, std::nullopt, false).second, blank);
  // Under the warning background the blank cells keep that background.
  const auto [warned, warned_blank] = body_cells(true, std::nullopt, true);
  EXPECT_EQ(warned_blank.front().bg, theme::role_style(theme, theme::StyleRole::Warning).bg.value_or(tui::Color{}));
  EXPECT_EQ(body_cells(false, "no such path", true).second, warned_blank);
}

TEST_F(PreviewPaneTest, CommitDetailsAndTheHeaderSplit) {
  const std::string root = test::object_id(1);
  const std::string second = test::object_id(2);
  SnapshotBuilder repo;
  repo.head({git::repository::HeadState::Branch{"main", second}})
      .commits({test::commit(second, {root}, "two", {"HEAD -> refs/heads/main"}), test::commit(root, {}, "one")});
  auto snapshot = repo.snapshot();
  snapshot.view.focused_pane = app::Pane::Preview;
  snapshot.view.preview_pane.source = app::PreviewSource::History;
  // A reference into snapshot, so the changes made through it show in the next draw.
  auto& history = snapshot.view.history_pane;
  history.selected_commit = root;
  // The details carry the id of the commit they describe. Their empty parent list is what the
  // Parents line prints as "root".
  history.details =
      std::make_shared<const git::history::CommitDetails>(git::history::CommitDetails{root,
                                                                                      {},
                                                                                      "A U Thor",
                                                                                      "a@example.com",
                                                                                      "2025-01-01",
                                                                                      "C Ommitter",
                                                                                      "c@example.com",
                                                                                      "2025-01-02",
                                                                                      "one",
                                                                                      "first body line\n  second"});
  auto d = draw(snapshot, 100, 10);
  EXPECT_TRUE(d.rows[0].starts_with("\u256d Commit detail \u00b7 selection ")) << d.rows[0];
  EXPECT_EQ(inside(d.rows[1]), root.substr(0, 7) + " one");
  EXPECT_EQ(inside(d.rows[2]), "Author A U Thor <a@example.com> \u00b7 2025-01-01");
  EXPECT_EQ(inside(d.rows[3]), "Parents root \u00b7 Committer C Ommitter <c@example.com> \u00b7 2025-01-02");
  EXPECT_EQ(inside(d.rows[4]), "first body line");
  // The message body is split at line breaks and keeps each line's indentation.
  EXPECT_EQ(inside(d.rows[5]), "  second");

  // Details of another commit: the entry's own line, noting the load.
  history.selected_commit = second;
  // history.details still describes root while second is selected. Showing it would put one
  // commit's text under another, so the lines come from the loaded history entry instead.
  history.details_loading = true;
  d = draw(snapshot, 100, 10);
  EXPECT_EQ(inside(d.rows[1]), second.substr(0, 7) + " two \u00b7 loading details\u2026");
  EXPECT_TRUE(inside(d.rows[2]).starts_with("Author ")) << d.rows[2];

  // 3 detail lines in 3 inner rows: a 2-row header and a 1-row body.
  history.range_anchor = root;
  history.details_loading = false;
  // Five rows less two borders leave three. The third detail line gives way so that the body keeps
  // a row for its message.
  d = draw(snapshot, 100, 5);
  // The range runs from the anchor to the selected commit, and its lines replace those of the
  // single commit.
  EXPECT_EQ(inside(d.rows[1]), "Range " + root.substr(0, 7) + ".." + second.substr(0, 7));
  EXPECT_EQ(inside(d.rows[2]), root + " \u2192 " + second);
  EXPECT_EQ(inside(d.rows[3]), "Select a changed path to review its diff.");

  // A commit no longer loaded has no lines.
  history.range_anchor.reset();
  // With the anchor cleared and no loaded commit of this id, there is no header and the message
  // moves up to the first inner row.
  history.selected_commit = std::string(40, 'f');
  d = draw(snapshot, 100, 5);
  EXPECT_EQ(inside(d.rows[1]), "Select a changed path to review its diff.");
}

TEST_F(PreviewPaneTest, ContextDetails) {
  // One commit, an annotated tag on it and a stash of a change to a.
  const std::string head = test::object_id(1);
  const std::string tag = test::object_id(2);
  SnapshotBuilder repo;
  repo.commits({test::commit(head, {}, "one", {"HEAD -> refs/heads/main", "tag: refs/tags/v1"})})
      .tags({{"refs/tags/v1", "v1", tag, head}})
      .stashes({test::stash(0, test::object_id(3), head, "main", "msg", {"a"})});
  auto snapshot = repo.snapshot();
  snapshot.view.focused_pane = app::Pane::Context;
  snapshot.view.preview_pane.source = app::PreviewSource::Context;
  // Each tab reads its own selected_ field, so selections left from earlier tabs do not disturb
  // later ones.
  auto& pane = snapshot.view.context_pane;

  pane.tab = app::ContextTab::Branches;
  pane.selected_branch = "refs/heads/main";
  auto d = draw(snapshot, 100, 10);
  EXPECT_TRUE(d.rows[0].starts_with("\u256d Repository detail \u00b7 ")) << d.rows[0];
  EXPECT_EQ(inside(d.rows[1]), "* main \u00b7 " + head.substr(0, 7));
  EXPECT_EQ(inside(d.rows[2]), "Upstream none \u00b7 ahead 0 behind 0");

  pane.tab = app::ContextTab::Tags;
  pane.selected_tag = "refs/tags/v1";
  d = draw(snapshot, 100, 10);
  EXPECT_EQ(inside(d.rows[1]), "tag v1");
  // An annotated tag has two ids: that of the tag object and that of the commit it points to.
  EXPECT_EQ(inside(d.rows[2]), "Object " + tag + " \u00b7 target " + head);

  pane.tab = app::ContextTab::Remotes;
  // The empty last field is what makes the tip line read "not fetched".
  snapshot.remotes = {{"origin", "origin", {"https://f.example/x"}, {"ssh://p.example/x"}, std::nullopt}};
  pane.selected_remote = "origin";
  d = draw(snapshot, 100, 10);
  EXPECT_EQ(inside(d.rows[1]), "remote origin");
  EXPECT_EQ(inside(d.rows[2]), "Fetch https://f.example/x");
  // Two blanks after Push line its URL up with the one after Fetch.
  EXPECT_EQ(inside(d.rows[3]), "Push  ssh://p.example/x");
  EXPECT_EQ(inside(d.rows[4]), "Known current-branch tip not fetched");
  EXPECT_EQ(inside(d.rows[5]), "Enter/f fetches this explicit remote.");

  pane.tab = app::ContextTab::Stashes;
  // Stops the test here if the stash is absent, since indexing an empty list is undefined.
  ASSERT_EQ(snapshot.stashes.size(), 1u);
  const auto& stash = snapshot.stashes[0];
  pane.selected_stash = stash.key;
  // With a file row under the cursor the second line names that file; once the cursor is reset, it
  // gives the stash's date and base.
  pane.file_cursor = model::path_tree::TreeRow{model::path_tree::RowKind::File, "a"};
  d = draw(snapshot, 100, 10);
  EXPECT_EQ(inside(d.rows[1]), "stash@{0} " + stash.key.id.substr(0, 7) + " \u00b7 On main: msg");
  EXPECT_EQ(inside(d.rows[2]), "File a");
  pane.file_cursor.reset();
  d = draw(snapshot, 100, 10);
  EXPECT_EQ(inside(d.rows[2]), "Created " + stash.date + " \u00b7 base " + head);

  // A selection no longer in its list has no lines.
  pane.selected_stash->id = "gone";
  // Only the id was changed, and that is enough for the stash not to be found.
  d = draw(snapshot, 100, 10);
  EXPECT_EQ(inside(d.rows[1]), "Select a changed path to review its diff.");
}

}  // namespace
}  // namespace ovix::ui
