// The row texts the panes draw, and the widths measured from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/changes_row.hpp"
#include "app/context_rows.hpp"
#include "app/context_summary.hpp"
#include "app/display_id.hpp"
#include "app/history_rows.hpp"
#include "app/language_icon.hpp"
#include "app/path_rows.hpp"
#include "support/git_repo.hpp"
#include "support/loaded_context.hpp"
#include "tui/text.hpp"

namespace ovix::app {
namespace {

using git::repository::HeadState;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;
using theme::Accent;

// Forty hex digits, the length of a full SHA-1 id. The tests below spell out its first seven,
// 0123456, in their expected strings, so changing those digits means changing the strings too.
const std::string kId = "0123456789abcdef0123456789abcdef01234567";

// An id is cut after seven bytes, but just where that falls between characters. In the fifth case
// é takes bytes six and seven counted from zero, so a cut at seven would split it and the whole
// text is shown. In the last case é starts at seven, so the cut is clean. has_short_id is true for
// an id of exactly seven bytes, where nothing is dropped.
TEST(DisplayId, ShortIdsAndTheHeadLabel) {
  struct Case {
    std::string id;
    std::string_view shown;
    bool cut;
  } cases[] = {
      {kId, "0123456", true},
      {"0123456", "0123456", true},
      {"01234", "01234", false},
      {"", "", false},
      // Byte seven inside a character: shown whole, and not cut anywhere.
      {"012345\xc3\xa9xyz", "012345\xc3\xa9xyz", false},
      {"0123456\xc3\xa9", "0123456", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(short_id(c.id), c.shown) << c.id;
    EXPECT_EQ(has_short_id(c.id), c.cut) << c.id;
  }
  // Array position 0 to 2 becomes stage number 1 to 3. An absent stage keeps its number and shows
  // a dash, so the numbers after it don't shift, and an id shorter than seven is shown whole.
  git::status::UnmergedStages stages{git::status::UnmergedStage{kId, 0100644}, std::nullopt,
                                     git::status::UnmergedStage{"abc", 0100644}};
  EXPECT_EQ(stage_ids_text(stages), "1:0123456 2:- 3:abc");
  EXPECT_EQ(head_label(HeadState{HeadState::Branch{"main", kId}}), "main");
  EXPECT_EQ(head_label(HeadState{HeadState::Unborn{"trunk"}}), "trunk");
  EXPECT_EQ(head_label(HeadState{HeadState::Detached{kId}}), "0123456");
}

// Layout measures with text_width while drawing goes by tui::display_width. The samples are those
// where the two could drift apart: control bytes, wide and combining characters, bytes that are
// not UTF-8, and private-use icons.
TEST(RowText, WidthsAreTheCellBuffersWidths) {
  for (std::string text : {"", "plain ascii ~", "tab\there", "bell\x07", "del\x7f", "caf\xc3\xa9", "\xe6\x97\xa5",
                           "e\xcc\x81", "\xff\xfe", "\u25be \uF07C src/"}) {
    EXPECT_EQ(text_width(text), tui::display_width(text)) << text;
  }
  // Widths are 16-bit and stop at 65535. Plain truncation would turn 70000 into 4464 and make a
  // huge row look narrow.
  EXPECT_EQ(text_width(std::string(70000, 'a')), 65535);
  // Each span fits by itself, so it is the sum, 80000, that has to stop at the limit.
  EXPECT_EQ(row_width({{std::string(40000, 'a'), {}, {}}, {std::string(40000, 'b'), {}, {}}}), 65535);
}

// A listed file name wins over the extension: CMakeLists.txt has its own icon despite ending in
// .txt. Folders in the path don't matter, and extensions match by case, so x.RS falls back to the
// neutral 0xF15B.
TEST(LanguageIcon, ByFileNameThenExactExtension) {
  struct Case {
    std::string path;
    char32_t icon;
    Accent accent;
  } cases[] = {
      {"README.md", 0xE73E, Accent::Purple},
      {"tools/build/gen.rs", 0xE7A8, Accent::Orange},
      {"x.RS", 0xF15B, Accent::Neutral},
      {"notes.unknown", 0xF15B, Accent::Neutral},
      {".env", 0xE615, Accent::Neutral},
      {".env.local", 0xE615, Accent::Neutral},
      {"ci/Jenkinsfile", 0xE775, Accent::Teal},
      {"CMakeLists.txt", 0xE794, Accent::Blue},
      {"web/app.tsx", 0xE628, Accent::Blue},
      {"conf.yaml", 0xE6A8, Accent::Red},
      {"n\xff\xfe.md", 0xE73E, Accent::Purple},  // not UTF-8, but a listed extension
      {"\xff\xfe", 0xF15B, Accent::Neutral},
  };
  for (const auto& c : cases) {
    LanguageIcon icon = language_icon(std::string_view(c.path));
    EXPECT_EQ(icon.code_point, c.icon) << c.path;
    EXPECT_EQ(icon.accent, c.accent) << c.path;
  }
  // Pins the size of the table, so adding or removing an entry has to be matched here.
  EXPECT_EQ(language_icon_table().size(), 21u);
}

TEST(PathRows, PrefixIconNameAndWidth) {
  // The caller supplies the tree-line prefix and the row shows just the last path component. Spans
  // are checked by position, so splitting or merging one shifts the indices used below.
  RowText row = tree_file_row_text("   \u2514\u2500 ", TreeRow{RowKind::File, "docs/README.md"});
  ASSERT_EQ(row.size(), 4u);
  EXPECT_EQ(joined(row), "   \u2514\u2500 \uE73E README.md");
  EXPECT_EQ(row[0].role, theme::StyleRole::Muted);
  EXPECT_EQ(row[1].accent, Accent::Purple);
  EXPECT_EQ(row[3].role, theme::StyleRole::Text);
  // Folders take the open folder whatever their name.
  EXPECT_EQ(tree_file_row_text("", TreeRow{RowKind::Folder, "x.rs"})[1].accent, Accent::Blue);

  // The prefix takes 6 cells at the top level and 3 more for each folder above, then the icon and
  // a space take 2. For a/b/c that is 6 + 2 * 3 = 12, plus 2, plus 1 for the name c, giving 15.
  struct Case {
    TreeRow row;
    std::uint16_t width;
  } cases[] = {
      {{RowKind::File, "ab/gen.txt"}, 18},  // 9 for the prefix, 1 icon, 1 space, 7 name
      {{RowKind::File, "README.md"}, 6 + 2 + 9},
      {{RowKind::Folder, "a/b/c"}, 12 + 2 + 1},
      {{RowKind::File, "\xff.md"}, 6 + 2 + 7},  // the byte that is not UTF-8 shows as its escape \xff
  };
  for (const auto& c : cases) EXPECT_EQ(tree_row_width(c.row), c.width) << c.row.path;
  std::vector<TreeRow> rows;
  for (const auto& c : cases) rows.push_back(c.row);
  // The second argument is a minimum: the widest row here is 18, so 0 gives 18 and 40 stays 40.
  // With no rows the minimum itself comes back.
  EXPECT_EQ(measure_path_rows(rows, 0), 18);
  EXPECT_EQ(measure_path_rows(rows, 40), 40);
  EXPECT_EQ(measure_path_rows({}, 7), 7);
}

// Builds one graph row. The lists name the commit awaited in each lane above and below the row,
// lane is the commit's own column, and parents holds column numbers in the lower list. The commit
// is blank, so tests that measure text replace it.
model::history::HistoryEntry entry(std::vector<std::string> before, std::vector<std::string> after,
                                   std::size_t lane, std::vector<std::size_t> parents) {
  model::history::HistoryEntry e;
  e.commit = std::make_shared<git::history::Commit>();
  e.lane = lane;
  e.lanes_before = std::make_shared<model::history::Lanes>(std::move(before));
  e.lanes_after = std::make_shared<model::history::Lanes>(std::move(after));
  // Has to be read before parents is moved from on the next line, since a moved-from vector says
  // nothing reliable about whether it had elements.
  e.is_root = parents.empty();
  e.parent_lanes = std::make_shared<std::vector<std::size_t>>(std::move(parents));
  return e;
}

// Lane n is drawn in cell 2n, so a highest lane of n needs 2n + 1 cells: lane 3 gives 7. A plain
// lane stepping from 1 to 0 is the exception, as it needs only the diagonal in cell 1 and the
// width is 2. When that same lane is also the commit's parent, a bend is drawn in cell 2 and the
// width is 3.
TEST(HistoryRows, GraphWidthIsTheHighestDrawnLane) {
  struct Case {
    const char* what;
    model::history::HistoryEntry e;
    std::uint16_t width;
  } cases[] = {
      {"single lane", entry({"c"}, {"p"}, 0, {0}), 1},
      {"root alone", entry({"c"}, {}, 0, {}), 1},
      {"lane 0 passes by lane 1", entry({"x", "c"}, {"x", "p"}, 1, {1}), 3},
      {"a lane moves from 2 to 0", entry({"c", "y", "z"}, {"z", "p"}, 0, {1}), 5},
      {"merge into lanes 0 and 1", entry({"c"}, {"p", "q"}, 0, {0, 1}), 3},
      {"merge from lane 1 to 1 and 0", entry({"x", "c"}, {"q", "p"}, 1, {1, 0}), 3},
      {"lanes ending here draw nothing", entry({"c", "e", "f"}, {"p"}, 0, {0}), 1},
      {"no lanes below: no pass-through", entry({"c", "x", "y"}, {}, 0, {}), 1},
      {"a parent far right", entry({"c"}, {"p", "a", "b", "q"}, 0, {0, 3}), 7},
      {"a lane stepping left ends at its diagonal", entry({"c", "y"}, {"y"}, 0, {}), 2},
      {"a parent's lane moving in one column draws its bend", entry({"c", "p"}, {"p"}, 0, {0}), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(history_graph_width(c.e), c.width) << c.what;
  // Lane 40000 would need 80001 cells, so the result stops at 65535. The lane number also lies far
  // past the end of both one-element lists, so the measure can't count on it being a valid index.
  EXPECT_EQ(history_graph_width(entry({"c"}, {"p"}, 40000, {40000})), 65535);
}

TEST(HistoryRows, CommitRowTextAndWidth) {
  git::history::Commit commit;
  commit.id = kId;
  commit.subject = "Fix the widths";
  commit.refs = {"HEAD -> refs/heads/main", "tag: refs/tags/v1"};
  // The last argument picks the open marker. The graph arrives already drawn as text, whereas the
  // width functions below work it out from the entry's lanes.
  RowText row = commit_row_text(commit, "\u2502 \u25cf", true);
  EXPECT_EQ(joined(row), "\u25be \u2502 \u25cf 0123456 Fix the widths (HEAD -> refs/heads/main, tag: refs/tags/v1)");
  EXPECT_EQ(row[1].role, theme::StyleRole::Graph);
  EXPECT_EQ(row[4].role, theme::StyleRole::Refs);

  // The commit sits in lane 1, which makes the graph 3 cells wide. The 42 in the sum is 23 for the
  // first ref, 2 for the comma and space, and 17 for the tag, and the total is 73.
  auto e = entry({"x", "c"}, {"x", "p"}, 1, {1});
  e.commit = std::make_shared<git::history::Commit>(commit);
  // "▸ " + graph of 3 + " " + "0123456 " + subject + " (...)".
  const std::uint16_t expected = 2 + 3 + 1 + 8 + 14 + 3 + 42;
  EXPECT_EQ(commit_row_width(e), expected);
  // The entry above holds its own copy of the commit, so clearing the refs here affects just the
  // second row. Without refs the brackets and the space before them go too, leaving 26.
  commit.refs.clear();
  auto plain = entry({"c"}, {"p"}, 0, {0});
  plain.commit = std::make_shared<git::history::Commit>(commit);
  EXPECT_EQ(commit_row_width(plain), 2 + 1 + 1 + 8 + 14);
  model::history::HistoryRows rows{std::make_shared<model::history::HistoryEntry>(e),
                                   std::make_shared<model::history::HistoryEntry>(plain)};
  EXPECT_EQ(measure_commit_rows(rows, 0), expected);
  EXPECT_EQ(measure_commit_rows(rows, 200), 200);
}

TEST(ContextRows, TextsAsDrawn) {
  // With an upstream and both counts at zero the row says synced. The counts are the two zeros
  // before the head flag.
  git::BranchRef branch{"refs/heads/main", "main", kId, "origin/main", 0, 0, true};
  EXPECT_EQ(joined(branch_row_text(branch)), "\u25cf main \u2192 origin/main \u00b7 synced");
  EXPECT_EQ(branch_row_text(branch)[1].role, theme::StyleRole::Success);
  // A branch that is not the head gets two spaces in place of the dot, which keeps the names
  // aligned.
  branch.is_head = false;
  branch.ahead = 3;
  EXPECT_EQ(joined(branch_row_text(branch)), "  main \u2192 origin/main  \u21913");
  branch.behind = 2;
  branch.ahead = 0;
  EXPECT_EQ(joined(branch_row_text(branch)), "  main \u2192 origin/main  \u21932");
  branch.ahead = 1;
  EXPECT_EQ(joined(branch_row_text(branch)), "  main \u2192 origin/main  \u21911  \u21932");
  // The counts are still 1 and 2 here, yet no arrows appear: without an upstream they are not
  // shown.
  branch.upstream.reset();
  EXPECT_EQ(joined(branch_row_text(branch)), "  main");

  // The two ids differ so that the test can tell which one is drawn: it is the last one.
  EXPECT_EQ(joined(tag_row_text(git::TagRef{"refs/tags/v1", "v1", "ffffffffff", kId})), "\u25c6 v1  0123456");

  // Equal fetch and push URLs are shown once and without labels. Once they differ, both appear,
  // each with its label.
  git::remote::RemoteEntry remote{"origin", "origin", {"https://a/x"}, {"https://a/x"}, kId};
  EXPECT_EQ(joined(remote_row_text(remote)), "\u25c6 origin  https://a/x \u00b7 branch tip 0123456");
  remote.push_urls = {"ssh://b/x"};
  // An id of under seven characters is not shown as a branch tip, unlike in the stage list, where
  // abc appears whole.
  remote.current_branch_oid = "abc";
  EXPECT_EQ(joined(remote_row_text(remote)), "\u25c6 origin  fetch https://a/x  push ssh://b/x");
  remote.fetch_urls.clear();
  remote.push_urls.clear();
  remote.current_branch_oid.reset();
  EXPECT_EQ(joined(remote_row_text(remote)), "\u25c6 origin  (no fetch URL)");

  git::stash::StashEntry stash;
  stash.key.id = kId;
  stash.selector = "stash@{0}";
  stash.subject = "WIP on main: tidy";
  stash.paths = {"src/a.rs", "src/b.rs", "top.md"};
  EXPECT_EQ(joined(stash_row_text(stash, false)), "\u25b8 \U000F0193 stash@{0}  0123456  WIP on main: tidy");
  EXPECT_EQ(stash_row_text(stash, true)[0].text, "\u25be ");
  // The stash holds just file paths. The src row is made from them, once for both files, and
  // placed ahead of its contents.
  EXPECT_EQ(stash_file_rows(stash), (std::vector<TreeRow>{{RowKind::Folder, "src"},
                                                          {RowKind::File, "src/a.rs"},
                                                          {RowKind::File, "src/b.rs"},
                                                          {RowKind::File, "top.md"}}));
}

TEST(ContextRows, MeasuresTakeTheWidestRow) {
  std::vector<git::BranchRef> branches{{"refs/heads/a", "a", kId, std::nullopt, 0, 0, false},
                                       {"refs/heads/b", "b", kId, "origin/b", 12, 0, true}};
  // Branch b wins: 2 for the mark, 1 for the name, 3 for the spaced arrow, 8 for origin/b and 5
  // for two spaces, an arrow and 12.
  EXPECT_EQ(measure_branch_rows(branches, 0), 2 + 1 + 3 + 8 + 5);
  EXPECT_EQ(measure_branch_rows({}, 9), 9);
  // The longer name is not the wider row. v10.0 with its two-character id takes 2 + 5 + 2 + 2 =
  // 11, while v1 with seven id digits takes 13.
  std::vector<git::TagRef> tags{{"refs/tags/v1", "v1", kId, kId}, {"refs/tags/v10.0", "v10.0", "ab", "ab"}};
  EXPECT_EQ(measure_tag_rows(tags, 0), 2 + 2 + 2 + 7);
  std::vector<git::remote::RemoteEntry> remotes{{"o", "o", {"u"}, {"v"}, std::nullopt}};
  EXPECT_EQ(measure_remote_rows(remotes, 0), 2 + 1 + 2 + 6 + 1 + 7 + 1);

  git::stash::StashEntry stash;
  stash.key.id = kId;
  stash.selector = "stash@{0}";
  stash.subject = "s";
  stash.paths = {"a/very/deep/path/with-a-long-file-name.txt"};
  const std::uint16_t stash_row = 2 + 2 + 9 + 9 + 3;
  EXPECT_EQ(measure_stash_rows(std::span(&stash, 1), {}, 0), stash_row);
  // The set lists the open stashes. The one in it also counts its file tree, and the file four
  // folders deep is widest: 6 + 4 * 3 = 18 for the prefix, 2 for the icon and space, 25 for the
  // name.
  const StashKeySet all{stash.key};
  std::size_t rows = 0;
  EXPECT_EQ(measure_stash_rows(std::span(&stash, 1), all, 0, &rows), 18 + 2 + 25);
  EXPECT_EQ(rows, 1u + 4 + 1);  // the stash, four folders and the file
  // The row count is set afresh and not added to: it held 6 and is 1 after this call.
  EXPECT_EQ(measure_stash_rows(std::span(&stash, 1), {}, 0, &rows), stash_row);
  EXPECT_EQ(rows, 1u);
}

// In Git's configuration a remote of "." means the local repository, so no remote name is put in
// front. Only refs/heads/ is stripped; another kind of ref keeps its full name after the remote.
TEST(ContextSummary, UpstreamNames) {
  using U = git::remote::ConfiguredUpstream;
  EXPECT_EQ(upstream_display_name(U{".", "refs/heads/main", {}, {}, {}, {}}), "main");
  EXPECT_EQ(upstream_display_name(U{"origin", "refs/heads/topic/x", {}, {}, {}, {}}), "origin/topic/x");
  EXPECT_EQ(upstream_display_name(U{"origin", "refs/tags/v1", {}, {}, {}, {}}), "origin/refs/tags/v1");
}

TEST(ChangesRow, RowsOfARealWorkingTree) {
  test::GitRepo repo;
  // The rename is staged by git mv, while the deletion and the edit stay in the working tree. That
  // puts R in the first column and D and M in the second.
  repo.sh("mkdir src && printf 'fn main() {}\\n' > src/lib.rs && echo a > old.txt && echo g > gone.md && "
          "git add . && git commit -qm init && git mv old.txt new.txt && rm gone.md && echo x >> src/lib.rs");
  auto context = test::load_ready_context(repo.path());
  ASSERT_TRUE(context);
  // The set names the collapsed folders, so an empty one leaves the whole tree open.
  const git::PathSet none;
  std::vector<std::string> texts;
  for (const auto& row : context->tree_rows(none)) texts.push_back(joined(changes_row_text(*context, row, none)));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "\u00b7 D   \uE73E gone.md  (missing)",
                       "R \u00b7   \uF15B new.txt  \u2190 old.txt",
                       "\u00b7 M \u25be \uF07C src/",
                       "\u00b7 M     \uE7A8 lib.rs",
                   }));
  // The folder carries the M of the file inside it, so the change stays visible when it is closed.
  // Only the marker and the icon differ from the open row.
  const TreeRow src{RowKind::Folder, "src"};
  const git::PathSet collapsed{"src"};
  RowText closed = changes_row_text(*context, src, collapsed);
  EXPECT_EQ(joined(closed), "\u00b7 M \u25b8 \uF07B src/");
  EXPECT_EQ(closed[0].role, theme::StyleRole::Muted);
  EXPECT_EQ(closed[2].role, theme::StyleRole::Warning);
  EXPECT_EQ(changes_row_width(*context, src, collapsed), 6 + 1 + 5);

  // The walk along the maps measures what the row-by-row texts give, in any row order, and a row
  // the context does not hold as an unchanged one.
  auto rows = context->tree_rows(none);
  std::uint16_t widest = 0;
  for (const auto& row : rows) widest = std::max(widest, changes_row_width(*context, row, collapsed));
  // The row for gone.md is also 26 wide: 7, then 8 for the space and name, then 11 for the missing
  // note. Shortening just one of the two leaves the maximum as it is.
  EXPECT_EQ(widest, 7 + 19);  // "R ·   " and the icon, then " new.txt  ← old.txt"
  EXPECT_EQ(measure_changes_rows(*context, rows, collapsed), widest);
  std::reverse(rows.begin(), rows.end());
  EXPECT_EQ(measure_changes_rows(*context, rows, collapsed), widest);
  std::vector<TreeRow> unknown{{RowKind::File, "a-name-longer-than-every-other-row.txt"}};
  EXPECT_EQ(joined(changes_row_text(*context, unknown[0], none)),
            "\u00b7 \u00b7   \uF15B a-name-longer-than-every-other-row.txt");
  EXPECT_EQ(measure_changes_rows(*context, unknown, none), 8 + 38);
}

// The width worked out without building the row must be the width of the row as drawn, for every
// kind of name: where it goes wrong, the pane is cut short or padded.
TEST(ChangesRow, TheWidthWithoutTheTextAgreesWithTheDrawnRow) {
  // The names mix wide, combining, control and invalid bytes with odd path shapes, including an
  // empty path. The "bad" literal is split because b is a hex digit and would otherwise be read as
  // part of the \xfe escape.
  const std::string names[] = {
      "plain.txt",
      "a/b/c/deep.rs",
      "Makefile",
      ".hidden",
      "dir/with space",
      "\u6f22\u5b57.md",
      "d/\u6f22\u5b57\u540d",
      "e\u0301t\u00e9.py",
      "\u0301lead",
      "a/\u0301",
      "tab\there",
      "line\nbreak",
      "bell\x07",
      "del\x7f",
      "bad\xff\xfe"
      "bytes",
      "\xf0\x9f\x98\x80 smile",
      "flag\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5",
      "zwj\xe2\x80\x8d",
      "",
      "./x//y",
  };
  // The old path has wide characters and a control byte of its own, so the text after the arrow is
  // tested as hard as the name.
  git::status::StatusEntry renamed;
  renamed.original_path = "old \u6f22/\x01name";
  git::status::StatusEntry conflict;
  conflict.conflict = git::status::ConflictKind::BothModified;
  git::status::StatusEntry submodule;
  submodule.submodule_untracked_changes = true;
  const git::status::StatusEntry plain;
  // Pairs a state with the entry that adds text to the row, such as a conflict label or a rename
  // source. A null entry is a row with no status record. The pointers refer to the locals above,
  // which outlive the loops.
  struct Variant {
    model::PathState state;
    const git::status::StatusEntry* entry;
  } variants[] = {
      {{}, nullptr},
      {{false, 0, model::kSideMixed, false}, &plain},
      {{true, model::kSideMixed, 2, false}, &conflict},
      {{false, model::kSideUnchanged, 2, true}, &renamed},
      {{false, 3, model::kSideUnchanged, false}, &submodule},
  };
  // Twenty names, two kinds, five variants and two marker states make 400 comparisons. EXPECT lets
  // the rest run after a mismatch, and the message names the combination, with control bytes
  // escaped by PrintToString.
  for (const auto& name : names) {
    for (const auto kind : {RowKind::File, RowKind::Folder}) {
      const TreeRow row{kind, git::RepoPath(name)};
      for (const auto& [state, entry] : variants) {
        for (const bool closed : {false, true}) {
          EXPECT_EQ(changes_row_width(row, state, entry, closed),
                    row_width(changes_row_text(row, state, entry, closed)))
              << testing::PrintToString(name) << (kind == RowKind::Folder ? " folder" : " file") << " closed " << closed
              << " missing " << state.missing;
        }
      }
    }
  }
}

TEST(ChangesRow, AConflictShowsItsLabelAndStages) {
  test::GitRepo repo;
  test::start_conflicting_merge(repo);
  auto context = test::load_ready_context(repo.path());
  ASSERT_TRUE(context);
  // The object ids come from the repository just made, so the expected text is built from them and
  // not written out. All three stages are dereferenced below, which relies on the merge leaving a
  // base and both sides for this path.
  const auto& stages = *context->status_map.at("file").stages;
  RowText row = changes_row_text(*context, TreeRow{RowKind::File, "file"}, {});
  EXPECT_EQ(joined(row), "! !   \uF15B file  [both modified]  stages 1:" + stages[0]->id.substr(0, 7) + " 2:" +
                             stages[1]->id.substr(0, 7) + " 3:" + stages[2]->id.substr(0, 7));
  EXPECT_EQ(row[0].role, theme::StyleRole::Error);
  EXPECT_EQ(row[2].role, theme::StyleRole::Error);
}

}  // namespace
}  // namespace ovix::app
