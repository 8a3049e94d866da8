// The Preview's side of prepared diffs on loaded records: which results are accepted, the hunk
// cursor and selection across diffs, the Preview motions and hunk steps, its text rows, and the
// open-or-switch key. Diffs are answered by hand as the probe answers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// "#N" of the newest pending diff preparation.
std::string newest_diff(const AppHarness& harness) {
  // The probe numbers pending entries from 1, so index i is returned as "#" plus i + 1. Scanning
  // from the back picks the latest PrepareDiff even when other effects were queued after it. The
  // number is a position at the time of the call, so ask again after any action that may request
  // another diff.
  const auto pending = harness.pending();
  for (std::size_t i = pending.size(); i-- > 0;) {
    if (pending[i].starts_with("PrepareDiff")) return "#" + std::to_string(i + 1);
  }
  ADD_FAILURE() << "no pending diff preparation";
  return "#0";
}

// Both files are tracked and then changed, so the Changes pane has two entries and Motion(down)
// really moves to another file, which asks for another diff.
void modified_b_and_c(GitRepo& repo) {
  repo.commit_file("b.txt", "b\n", "init");
  repo.commit_file("c.txt", "c\n", "second");
  repo.sh("echo more >> b.txt && echo more >> c.txt");
}

const std::string kTwoFiles = R"x(diff file "b.txt" modified hunk 101 "fn a()" "}" hunk 102 "x" file "c.txt" modified hunk 201 "y")x";

TEST(UpdatePreviewDiff, AcceptingPreparedDiffs) {
  GitRepo repo;
  modified_b_and_c(repo);
  {
    SCOPED_TRACE("the newest answer is shown with the hunk cursor on its first hunk");
    AppHarness harness(repo);
    // The nine rows of the sample show up as shared(9), and the hunk cursor takes 101 because it
    // comes first in the diff.
    const Lines out = harness.apply({"!answer " + newest_diff(harness) + " " + kTwoFiles});
    EXPECT_EQ(effect_names(out), (Lines{"< DiffPrepared", "Redraw"}));
    EXPECT_EQ(harness.fields({"view.preview_pane.loading", "view.preview_pane.hunk_cursor",
                              "view.preview_pane.presentation", "view.preview_pane.error"}),
              (Lines{"view.preview_pane.loading=false", "view.preview_pane.hunk_cursor=101",
                     "view.preview_pane.presentation=shared(9)", "view.preview_pane.error=none"}));
  }
  {
    SCOPED_TRACE("an older request's answer changes nothing");
    AppHarness harness(repo);
    // The number is taken before the move, because moving down to c.txt queues a newer request.
    // The late answer still reaches the record, but it brings no Redraw and loading stays true for
    // the newer one.
    const std::string older = newest_diff(harness);
    harness.apply({"Motion(down)"});
    EXPECT_EQ(effect_names(harness.apply({"!answer " + older + " " + kTwoFiles})), (Lines{"< DiffPrepared"}));
    EXPECT_EQ(harness.fields({"view.preview_pane.loading", "view.preview_pane.presentation"}),
              (Lines{"view.preview_pane.loading=true", "view.preview_pane.presentation=none"}));
  }
  {
    SCOPED_TRACE("an answer from before a reload changes nothing");
    AppHarness harness(repo);
    auto& app = harness.app();
    // Path and request id are the current ones in both results, so the generation alone decides
    // which is accepted.
    app::Action::DiffPrepared result{app.worktree_path, app::PreviewPresentation{}, {}, app.diff_request_id};
    ASSERT_NE(app.repository.ready(), nullptr);
    result.context_generation = app.repository.ready()->generation;
    app::Action::DiffPrepared stale = result;
    // The stale result must be applied first, while loading is still true. After the good one,
    // loading would be false already and the check would prove nothing.
    stale.context_generation = model::DiscoveryGeneration{};
    // A copy, not a move: g++ 12 at -O3 takes the moved-from variant for uninitialized.
    EXPECT_TRUE(app.apply({stale}).empty());
    EXPECT_TRUE(app.view.preview_pane.loading);
    EXPECT_EQ(app.apply({std::move(result)}).size(), 1u);
    EXPECT_FALSE(app.view.preview_pane.loading);
  }
  {
    SCOPED_TRACE("a Command failure is shown with its text");
    AppHarness harness(repo);
    EXPECT_EQ(effect_names(harness.apply({"!answer " + newest_diff(harness) + " failed Command \"diff failed\""})),
              (Lines{"< DiffPrepared", "Redraw"}));
    EXPECT_EQ(harness.fields({"view.preview_pane.loading", "view.preview_pane.error", "view.preview_pane.hunk_cursor"}),
              (Lines{"view.preview_pane.loading=false", "view.preview_pane.error=\"diff failed\"",
                     "view.preview_pane.hunk_cursor=none"}));
  }
  {
    SCOPED_TRACE("a cancelled one is not shown");
    AppHarness harness(repo);
    // Loading ends here as well, but with no error text and no Redraw.
    EXPECT_EQ(effect_names(harness.apply({"!answer " + newest_diff(harness) + " failed Cancelled \"cancelled\""})),
              (Lines{"< DiffPrepared"}));
    EXPECT_EQ(harness.fields({"view.preview_pane.loading", "view.preview_pane.error"}),
              (Lines{"view.preview_pane.loading=false", "view.preview_pane.error=none"}));
  }
}

TEST(UpdatePreviewDiff, TheHunkCursorAndSelectionAcrossDiffs) {
  GitRepo repo;
  modified_b_and_c(repo);
  // One row per case: the preview state set by hand, the diff answered on top of it, and the
  // fields expected afterwards. Hunk ids tie the state to the answer, so an id missing from the
  // answer stands for a vanished hunk.
  struct Case {
    const char* what;
    std::uint64_t cursor;
    std::set<std::uint64_t> selected;
    std::optional<std::uint64_t> anchor;
    bool whole_file;
    std::string answer;
    // These lines are both the expected values and what tells fields_like which fields to read, so
    // a case checks only what it lists.
    Lines fields;
  } cases[] = {
      {"a vanished cursor goes to the first hunk and vanished hunks are deselected", 102, {101, 102}, std::nullopt,
       false, R"x(diff file "b.txt" modified hunk 301 "p" hunk 101 "q")x",
       {"view.preview_pane.hunk_cursor=301", "view.preview_pane.selected_hunks=[101]",
        "view.scroll_offsets.preview=0,0"}},
      {"in whole-file scope the offset moves to the cursor's header", 102, {}, std::nullopt, true, kTwoFiles,
       {"view.preview_pane.hunk_cursor=102", "view.scroll_offsets.preview=0,4"}},
      {"a diff without identity drops the selection and the anchor", 101, {101}, 101, false,
       R"x(diff file "b.txt" modified hunk 101 "p" no-identity)x",
       {"view.preview_pane.hunk_cursor=101", "view.preview_pane.selected_hunks=[]",
        "view.preview_pane.visual_anchor=none", "view.preview_pane.visual=false"}},
      {"a truncated diff is not actionable either", 101, {101}, std::nullopt, false,
       R"x(diff file "b.txt" modified hunk 101 "p" truncated)x", {"view.preview_pane.selected_hunks=[]"}},
      {"an added file's hunks stay actionable, a renamed file's do not", 101, {101, 201}, 101, false,
       R"x(diff file "b.txt" added hunk 101 "p" file "c.txt" renamed hunk 201 "q")x",
       {"view.preview_pane.selected_hunks=[101]", "view.preview_pane.visual_anchor=101",
        "view.preview_pane.visual=true"}},
  };
  // In the first case cursor 102 is missing from the answer, so it moves to 301, the first hunk in
  // diff order and not the lowest id, while selection {101, 102} shrinks to {101}. In the second,
  // 102 survives and its header is row 4, hence offset 0,4. In the last, 201 sits in a renamed
  // file and is dropped, but the anchor on 101 keeps visual mode on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo);
    auto& preview = harness.app().view.preview_pane;
    preview.hunk_cursor = c.cursor;
    preview.selected_hunks = c.selected;
    preview.visual_anchor = c.anchor;
    preview.visual = c.anchor.has_value();
    if (c.whole_file) preview.preferences.scope = config::PreviewScope::WholeFile;
    // A scope change is a new request: ask again for the same file, then answer.
    harness.apply({"Motion(down)", "Motion(up)"});
    // This needs its own apply call: newest_diff has to run after the two moves have queued their
    // requests, or it would name an outdated one.
    harness.apply({"!answer " + newest_diff(harness) + " " + c.answer});
    EXPECT_EQ(fields_like(harness, c.fields), c.fields);
  }
}

TEST(UpdatePreviewDiff, PreviewMotionsAndHunkSteps) {
  GitRepo repo;
  modified_b_and_c(repo);
  AppHarness harness(repo);
  auto& view = harness.app().view;
  // A reference, so each check below reads the offset as the last action left it.
  auto& offset = view.scroll_offsets[app::Pane::Preview];

  // Page down on an empty diff keeps 0.
  harness.apply({"FocusPane(preview)", "Motion(page-down)"});
  EXPECT_EQ(offset.vertical, 0);

  harness.apply({"!answer " + newest_diff(harness) + " " + kTwoFiles});
  // Rows: b.txt header, Change 1 of 2 (101), two lines, Change 2 of 2 (102), one line, c.txt
  // header, Change 1 of 1 (201), one line: nine rows.
  harness.apply({"Hunk(next)"});
  EXPECT_EQ(view.preview_pane.hunk_cursor, 102u);
  EXPECT_EQ(offset.vertical, 4);
  // The last hunk of a file leads back to its first, never into the next file.
  harness.apply({"Hunk(next)"});
  EXPECT_EQ(view.preview_pane.hunk_cursor, 101u);
  EXPECT_EQ(offset.vertical, 1);
  // Stepping back wraps as well: from 101, the first hunk of b.txt, to 102, its last.
  harness.apply({"Hunk(previous)"});
  EXPECT_EQ(view.preview_pane.hunk_cursor, 102u);

  // The bottom is the last row itself, 8 of rows 0 to 8, so the offset may pass the point where
  // the rows still fill the pane. A count of 5 from there would give 13 and is held at 8.
  harness.apply({"Motion(bottom)"});
  EXPECT_EQ(offset.vertical, 8);
  harness.apply({"Digit(5)", "Motion(down)"});
  EXPECT_EQ(offset.vertical, 8);
  // From the top of c.txt the steps stay in c.txt.
  harness.apply({"Hunk(next)", "Hunk(next)"});
  // The view was at row 8, inside c.txt, although the last hunk step had ended on 102 in b.txt.
  // The first step lands on 201, and the second wraps to the same hunk because it is the only one
  // in its file.
  EXPECT_EQ(view.preview_pane.hunk_cursor, 201u);
  EXPECT_EQ(offset.vertical, 7);
  // The count applies to the first motion alone: up goes from 7 to 4, then right moves by one
  // column, not three. ScrollOffset lists the horizontal part first.
  harness.apply({"Digit(3)", "Motion(up)", "Motion(right)"});
  EXPECT_EQ(offset, (app::ScrollOffset{1, 4}));

  // With word wrap, left and right do nothing.
  view.preview_pane.preferences.word_wrap = true;
  // Starting from column 1 makes both directions count. At 0, an ignored left could not be told
  // from one stopped at the edge.
  harness.apply({"Motion(right)", "Motion(right)"});
  EXPECT_EQ(offset.horizontal, 1);
  harness.apply({"Motion(left)"});
  EXPECT_EQ(offset.horizontal, 1);
}

TEST(UpdatePreviewDiff, SearchingTheRowsScrollsToTheFirstMatch) {
  GitRepo repo;
  modified_b_and_c(repo);
  AppHarness harness(repo);
  // Rows: b.txt header, Change 1 of 1, "ÄRGER", c.txt header, Change 1 of 1, "x".
  harness.apply({"!answer " + newest_diff(harness) +
                 " diff file \"b.txt\" modified hunk 1 \"\u00c4RGER\" file \"c.txt\" modified hunk 2 \"x\""});
  // Letters outside ASCII fold too.
  harness.apply({"FocusPane(preview)", "SearchOpen", "SearchChar(0xe4)", "SearchChar('r')"});
  EXPECT_EQ(harness.fields({"view.preview_pane.search.matches", "view.scroll_offsets.preview"}),
            (Lines{"view.preview_pane.search.matches=[2]", "view.scroll_offsets.preview=0,2"}));
  // Each backspace has to remove a whole character: the first letter takes two bytes in UTF-8, and
  // a leftover byte would spoil the next query. The dot matters too, since "c" alone would also
  // match the "Change" rows, while "C." matches only the c.txt header in row 3.
  harness.apply({"SearchBackspace", "SearchBackspace", "SearchChar('C')", "SearchChar('.')"});
  EXPECT_EQ(harness.fields({"view.preview_pane.search.matches", "view.scroll_offsets.preview"}),
            (Lines{"view.preview_pane.search.matches=[3]", "view.scroll_offsets.preview=0,3"}));
  // After both escapes the query and its matches are gone, yet the focus has not left the Preview.
  harness.apply({"Escape", "Escape"});
  EXPECT_EQ(harness.fields({"view.preview_pane.search.query", "view.preview_pane.search.matches", "view.focused_pane"}),
            (Lines{"view.preview_pane.search.query=\"\"", "view.preview_pane.search.matches=[]",
                   "view.focused_pane=preview"}));
}

TEST(UpdatePreviewDiff, ProbeStepsTheHunksOfAPreloadedFile) {
  GitRepo repo;
  repo.commit_file("b.txt", "b\n", "init");
  repo.sh("echo more >> b.txt");
  AppHarness harness(repo);
  // The answer puts the cursor on 7, and the two steps go to 8 and, past the end, back to 7. The
  // request number is worked out before the first of these actions runs.
  harness.apply({"!answer " + newest_diff(harness) + R"x( diff file "b.txt" modified hunk 7 "a" hunk 8 "b")x",
                 "FocusPane(preview)", "Hunk(next)", "Hunk(next)"});
  EXPECT_EQ(harness.fields({"view.preview_pane.hunk_cursor"}), Lines{"view.preview_pane.hunk_cursor=7"});
}

TEST(UpdatePreviewDiff, WrappedRowsPageByScreenLines) {
  GitRepo repo;
  repo.commit_file("b.txt", "b\n", "init");
  repo.sh("echo more >> b.txt");
  AppHarness harness(repo);
  auto& view = harness.app().view;
  view.preview_pane.preferences.word_wrap = true;
  // Wider than the pane, so this single row has to wrap onto several screen lines.
  const std::string wide(300, 'w');
  harness.apply({"!answer " + newest_diff(harness) + " diff file \"b.txt\" modified hunk 1 \"" + wide +
                     "\" hunk 2 \"z\"",
                 "FocusPane(preview)"});
  const auto heights = harness.app().preview_view_geometry()->heights;
  ASSERT_NE(heights, nullptr);
  // Measured once for the presentation the record took: asked again, the same heights.
  const auto& shown = *view.preview_pane.presentation;
  ASSERT_NE(shown.measures, nullptr);
  EXPECT_TRUE(shown.measures->measures(*shown.presentation));
  // This compares the pointers, not the numbers behind them, so measuring again into an equal list
  // would fail.
  EXPECT_EQ(harness.app().preview_view_geometry()->heights, heights);
  ASSERT_EQ(heights->size(), 5u);
  EXPECT_GT((*heights)[2], 1u);
  // The second hunk's header starts below every wrapped line of the first hunk.
  harness.apply({"Hunk(next)"});
  EXPECT_EQ(view.preview_pane.hunk_cursor, 2u);
  // With wrap on, offsets count screen lines. The file header and the first hunk header take one
  // each, then come the wrapped lines, so a row three lines high puts the second hunk at 5 and its
  // text "z" at 6.
  EXPECT_EQ(view.scroll_offsets[app::Pane::Preview].vertical, 2 + (*heights)[2]);
  harness.apply({"Motion(bottom)"});
  EXPECT_EQ(view.scroll_offsets[app::Pane::Preview].vertical, 3 + (*heights)[2]);
}

TEST(UpdatePreviewDiff, HeaderLinesAboveTheDiffText) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  // Git puts a blank line between the two -m texts, and the line breaks inside the second give a
  // body of three lines.
  repo.sh("echo b > b.txt && git add b.txt && git commit -q -m 'subject' -m 'one\ntwo\nthree'");
  // The first 40 characters are the full commit id without the trailing newline.
  const std::string first = repo.git("rev-parse HEAD~1").substr(0, 40);
  struct Case {
    const char* what;
    Lines lines;
    // Lines the header takes from the text area, on top of the 2 subtracted in every case.
    std::uint16_t header;
  } cases[] = {
      {"Changes", {}, 0},
      {"a commit with its three-line body", {"FocusPane(history)"}, 6},
      {"a branch", {"FocusPane(context)"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo, 200, 50);  // wide enough to show the Preview beside every list
    harness.apply(c.lines);
    const auto area = harness.app().layout().pane(app::Pane::Preview);
    ASSERT_TRUE(area.has_value());
    EXPECT_EQ(harness.app().preview_text_rows(), area->height - 2 - c.header);
  }
  AppHarness harness(repo, 200, 50);
  harness.apply({"FocusPane(history)"});
  // The anchor is the older commit while the cursor is on the newer one, so a range is shown and
  // the header shrinks from 6 lines to 2.
  harness.app().view.history_pane.range_anchor = first;
  const auto area = harness.app().layout().pane(app::Pane::Preview);
  EXPECT_EQ(harness.app().preview_text_rows(), area->height - 2 - 2);
  // A search line takes one more.
  harness.app().view.preview_pane.search.query = "x";
  EXPECT_EQ(harness.app().preview_text_rows(), area->height - 2 - 2 - 1);
}

TEST(UpdatePreviewDiff, OpenDiffTargetSwitchesSidesOnlyForTwoSidedFiles) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  // a.txt differs both between HEAD and the index and between the index and the working tree, so
  // it has two sides. b.txt is untracked and has only the working tree side.
  repo.sh("echo staged >> a.txt && git add a.txt && echo unstaged >> a.txt && echo b > b.txt");
  AppHarness harness(repo);
  auto target_of = [](const Lines& effects) {
    for (const auto& e : effects) {
      // Cuts from "target=" up to the next comma. Without a comma the length becomes huge and
      // substr stops at the end of the text.
      if (e.starts_with("PrepareDiff")) return e.substr(e.find("target="), e.find(',', e.find("target=")) - e.find("target="));
    }
    return std::string("none");
  };
  // Unfocused it only focuses the Preview: still the working tree.
  Lines out = harness.apply({"OpenDiffTarget"});
  EXPECT_EQ(effect_names(out), Lines{"Redraw"});
  EXPECT_EQ(harness.app().view.focused_pane, app::Pane::Preview);
  out = harness.apply({"OpenDiffTarget"});
  EXPECT_EQ(target_of(out), "target=index");
  out = harness.apply({"OpenDiffTarget"});
  EXPECT_EQ(target_of(out), "target=worktree");
  // A one-sided file does not switch.
  harness.apply({"FocusPane(changes)", "Motion(down)", "FocusPane(preview)"});
  EXPECT_TRUE(harness.apply({"OpenDiffTarget"}).empty());
  EXPECT_FALSE(harness.app().open_diff_target());
}

}  // namespace
}  // namespace ovix::test
