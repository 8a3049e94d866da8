// The motion keys with their counts on loaded records: the Changes tree, the pickers and dialogs
// that take the keys first, History and Context. Tables of (lines, effect names, fields).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_harness.hpp"
#include "support/linear_history.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// One row is one script run. The lines are applied in order, effects holds the names they give
// back joined in that same order, and fields holds whole "name=value" texts. Those texts serve
// twice, as the question put to fields_like and as the answer expected from it.
struct Case {
  const char* what;
  Lines lines;
  Lines effects;  // names
  Lines fields;
};

// A new harness per case keeps cursor, count and scroll offsets from leaking into the next row of
// the table. The repository is shared, so the script lines must not change it. Effects are
// compared first because apply brings the view to the state the fields describe.
void run_cases(const GitRepo& repo, std::span<const Case> cases, std::uint16_t width = 80, std::uint16_t height = 24) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo, width, height);
    EXPECT_EQ(effect_names(harness.apply(c.lines)), c.effects);
    EXPECT_EQ(fields_like(harness, c.fields), c.fields);
  }
}

// Twelve untracked files f01.txt to f12.txt: twelve rows, ten of them shown at 80x15.
void twelve_files(GitRepo& repo) {
  // The commit gives the repository a HEAD. base.txt stays clean after it and so adds no row to
  // the tree.
  repo.commit_file("base.txt", "x\n", "init");
  // The leading zero keeps name order equal to number order. Without it f10.txt would sort before
  // f2.txt and the expected cursors would no longer follow from the counts.
  for (int i = 1; i <= 12; ++i) repo.sh("echo x > f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
}

TEST(UpdateMotion, ChangesCursorByCount) {
  GitRepo repo;
  twelve_files(repo);
  // A digit gives one Redraw of its own, and a motion adds PrepareDiff only when the cursor
  // reaches another row. From f01 a count of 5 gives f06. Three pages from there would pass the
  // end, so the cursor stops at f12 and the vertical offset at 12 - 10 = 2.
  const Case cases[] = {
      {"count 5 then down moves five", {"Digit(5)", "Motion(down)"}, {"Redraw", "Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"f06.txt\")", "view.count_prefix=none"}},
      {"count 0 then down moves one", {"Digit(0)", "Motion(down)"}, {"Redraw", "Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"f02.txt\")"}},
      {"count 3 and page down from row 5 lands on the last row",
       {"Digit(5)", "Motion(down)", "Digit(3)", "Motion(page-down)"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"f12.txt\")", "view.scroll_offsets.changes=0,2"}},
      {"up from the first row stays and asks for nothing", {"Motion(up)"}, {"Redraw"},
       {"view.changes_pane.cursor=file(\"f01.txt\")"}},
      {"screen bottom is the last shown row", {"Motion(screen-bottom)"}, {"Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"f10.txt\")"}},
      {"screen middle is five below the top", {"Motion(screen-middle)"}, {"Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"f06.txt\")"}},
      {"bottom then gg", {"Motion(bottom)", "GotoPrefix", "GotoPrefix"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"f01.txt\")", "view.scroll_offsets.changes=0,0"}},
  };
  // The height of 15 belongs to the expectations: the offset 2 and the screen-bottom row f10 both
  // follow from ten shown rows.
  run_cases(repo, cases, 80, 15);
}

// Left has two meanings: on a file it moves to the folder, which asks for a new preview, and on an
// open folder it collapses it, which leaves the cursor and so gives Redraw alone. Down then goes
// from dir straight to z.txt.
TEST(UpdateMotion, ChangesFoldersLeftAndRight) {
  GitRepo repo;
  repo.commit_file("base.txt", "x\n", "init");
  // base.txt is clean and has no row, so the search for "b." in the last case can match only
  // dir/b.txt. That match disappears when dir collapses.
  repo.sh("mkdir dir && echo a > dir/a.txt && echo b > dir/b.txt && echo z > z.txt");
  // Rows: dir, dir/a.txt, dir/b.txt, z.txt; the load puts the cursor on dir.
  const Case cases[] = {
      {"left from a file goes to its folder, left again collapses it, down skips its files",
       {"Motion(down)", "Motion(left)", "Motion(left)", "Motion(down)"},
       {"Redraw", "PrepareDiff", "Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"z.txt\")", "view.changes_pane.collapsed=[\"dir\"]"}},
      {"left on a collapsed top folder keeps the cursor", {"Motion(left)", "Motion(left)"}, {"Redraw", "Redraw"},
       {"view.changes_pane.cursor=folder(\"dir\")", "view.changes_pane.collapsed=[\"dir\"]"}},
      {"right expands again", {"Motion(left)", "Motion(right)", "Motion(down)"},
       {"Redraw", "Redraw", "Redraw", "PrepareDiff"},
       {"view.changes_pane.cursor=file(\"dir/a.txt\")", "view.changes_pane.collapsed=[]"}},
      {"a match under a folder goes when it collapses",
       {"SearchOpen", "SearchChar('b')", "SearchChar('.')", "SearchSubmit", "Motion(left)", "Motion(left)"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw", "Redraw", "Redraw", "PrepareDiff", "Redraw"},
       {"view.changes_pane.search.matches=[]", "view.changes_pane.search.current_match=none",
        "view.changes_pane.cursor=folder(\"dir\")"}},
  };
  run_cases(repo, cases);
}

TEST(UpdateMotion, ChangesBeforeTheLoadScrollsTheMessage) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  // The test feeds no repository load to this app, so there are no rows to move over and the
  // motions change the pane's vertical offset instead.
  app::App app = app_script::start_app(repo.path(), {}, 80, 24);
  app_script::ScriptRunner runner(app);
  // The steps run on one app and build on each other: 65535 is the largest 16-bit offset, its half
  // rounded down is 32767, and one line down gives 32768. The first GotoPrefix only waits for the
  // second, which returns to 0.
  const struct {
    const char* line;
    std::uint16_t vertical;
  } steps[] = {{"Motion(bottom)", 65535}, {"Motion(screen-middle)", 32767}, {"Motion(down)", 32768},
               {"GotoPrefix", 32768},     {"GotoPrefix", 0},                {"Motion(page-down)", 10}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.line);
    // A line that fails to run ends the test, since the later offsets would start from a wrong
    // value.
    ASSERT_TRUE(runner.run_line(step.line).has_value());
    EXPECT_EQ(app.view.scroll_offsets[app::Pane::Changes].vertical, step.vertical);
  }
}

TEST(UpdateMotion, MovingToAnotherFileDropsTheStagedSide) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  // a.txt gets a staged and an unstaged change, so its preview has two sides to switch between.
  // b.txt is untracked and has nothing staged.
  repo.sh("echo staged >> a.txt && git add a.txt && echo unstaged >> a.txt && echo b > b.txt");
  // OpenDiffTarget in the Preview switches a.txt to its staged side. Up from the first row changes
  // nothing, so that side stays and no diff is asked for. Down reaches b.txt, where a kept staged
  // side would ask for a diff that does not exist.
  const Case cases[] = {
      {"a move that stays keeps the staged side",
       {"FocusPane(preview)", "OpenDiffTarget", "FocusPane(changes)", "Motion(up)"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw", "Redraw"},
       {"view.preview_pane.staged_side=true"}},
      {"a move to another file clears it and asks for the new preview",
       {"FocusPane(preview)", "OpenDiffTarget", "FocusPane(changes)", "Motion(down)"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff"},
       {"view.preview_pane.staged_side=false", "view.changes_pane.cursor=file(\"b.txt\")"}},
  };
  run_cases(repo, cases);
}

TEST(UpdateMotion, PickersAndDialogsTakeTheKeysFirst) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo more >> a.txt && echo b > b.txt");
  AppHarness harness(repo);
  // One harness serves all the overlays below. Each is set by hand and removed before the next,
  // because one left open could take the keys meant for its successor.
  auto& view = harness.app().view;

  // Four entries have last index 3, and the middle is half of that rounded down, so screen-middle
  // selects 1.
  view.remote_picker = app::RemotePicker{{"a", "b", "c", "d"}, 0};
  harness.apply({"Motion(screen-middle)"});
  EXPECT_EQ(view.remote_picker->selected, 1u);
  harness.apply({"Motion(bottom)"});
  EXPECT_EQ(view.remote_picker->selected, 3u);
  // Nine up from index 3 stops at 0. The index is unsigned, so an unchecked subtraction would wrap
  // to a huge value.
  harness.apply({"Digit(9)", "Motion(up)"});
  EXPECT_EQ(view.remote_picker->selected, 0u);
  EXPECT_EQ(view.changes_pane.cursor, (model::path_tree::TreeRow{model::path_tree::RowKind::File, "a.txt"}));
  // An empty picker has no last entry. Bottom still takes the key and redraws, but the selection
  // must stay 0 rather than become size minus one.
  view.remote_picker = app::RemotePicker{};
  EXPECT_EQ(effect_names(harness.apply({"Motion(bottom)"})), Lines{"Redraw"});
  EXPECT_EQ(view.remote_picker->selected, 0u);
  view.remote_picker.reset();

  view.push_picker = app::PushDestinationPicker{};
  view.push_picker->visible = {{"origin", "refs/heads/a"}, {"origin", "refs/heads/b"}, {"up", "refs/heads/a"}};
  harness.apply({"Motion(page-down)"});
  EXPECT_EQ(view.push_picker->selected, 2u);
  view.push_picker.reset();

  view.confirmation = app::ConfirmationDialog{{}, {}, {}, {git::mutation::ConfirmationSubject::Mutation{}}};
  // A dialog scrolls text instead of selecting an entry, so the middle is a step of 5 lines and a
  // page is 10: 5 + 3 * 10 = 35.
  harness.apply({"Motion(screen-middle)"});
  EXPECT_EQ(view.confirmation->scroll, 5);
  harness.apply({"Digit(3)", "Motion(page-down)"});
  EXPECT_EQ(view.confirmation->scroll, 35);
  // Bottom sets the largest 16-bit offset, and one more line down must stay there instead of
  // wrapping to 0.
  harness.apply({"Motion(bottom)", "Motion(down)"});
  EXPECT_EQ(view.confirmation->scroll, 65535);
  view.confirmation.reset();

  // A failed mutation's dialog takes the motions even with the focus on a list.
  harness.app().mutation.value = app::MutationSlot::Failed{};
  harness.apply({"Digit(4)", "Motion(down)"});
  EXPECT_EQ(view.failure_scroll, 4);
  EXPECT_EQ(view.changes_pane.cursor, (model::path_tree::TreeRow{model::path_tree::RowKind::File, "a.txt"}));
}

TEST(UpdateMotion, HistoryAndContext) {
  GitRepo repo;
  make_linear_history(repo, 5);
  // With main this makes three local branches, listed as b1, b2, main. The Context cases rely on
  // that order for their first and last rows.
  repo.sh("git branch b1 && git branch b2 && git tag t1 && git stash list");
  // The first 40 characters are the commit id without the line end that follows it in Git's
  // output.
  const std::string newest = repo.git("rev-parse HEAD").substr(0, 40);
  const std::string oldest = repo.git("rev-list --max-parents=0 HEAD").substr(0, 40);
  // History lists the newest commit first, so of five commits HEAD~3 is at index 3, one row above
  // the oldest.
  const std::string second = repo.git("rev-parse HEAD~3").substr(0, 40);
  // In the first case the row goes 0, 3, 4, 4: the second move is cut short at the last row, and
  // the third gives only a Redraw since the commit stays selected. Offsets are written horizontal
  // first, so right by 2 gives "2,0". Moves over branches ask for no diff.
  const Case cases[] = {
      {"down 3 from the second-to-last row selects the last",
       {"FocusPane(history)", "Digit(3)", "Motion(down)", "Digit(3)", "Motion(down)", "Digit(3)", "Motion(down)"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff", "LoadCommitDetails", "Redraw", "Redraw",
        "PrepareDiff", "LoadCommitDetails", "Redraw", "Redraw"},
       {"view.history_pane.selected_commit=\"" + oldest + "\""}},
      {"up from the first row stays", {"FocusPane(history)", "Motion(up)"}, {"Redraw", "PrepareDiff", "Redraw"},
       {"view.history_pane.selected_commit=\"" + newest + "\""}},
      {"page down stops on the last", {"FocusPane(history)", "Motion(page-down)", "Motion(up)"},
       {"Redraw", "PrepareDiff", "Redraw", "PrepareDiff", "LoadCommitDetails", "Redraw", "PrepareDiff",
        "LoadCommitDetails"},
       {"view.history_pane.selected_commit=\"" + second + "\""}},
      {"right scrolls History sideways and keeps the row",
       {"FocusPane(history)", "Digit(2)", "Motion(right)"}, {"Redraw", "PrepareDiff", "Redraw", "Redraw"},
       {"view.history_pane.selected_commit=\"" + newest + "\"", "view.scroll_offsets.history=2,0"}},
      {"left twice from Branches lands on Remotes",
       {"FocusPane(context)", "ScrollTo(context, vertical, 3)", "Motion(left)", "Motion(left)"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw", "CancelDiff", "Redraw"},
       {"view.context_pane.tab=remotes", "view.scroll_offsets.context=0,0", "view.context_pane.search.query=\"\""}},
      {"right from Stashes lands on Branches",
       {"FocusPane(context)", "Context(3)", "Motion(right)"}, {"Redraw", "PrepareDiff", "Redraw", "CancelDiff", "Redraw",
                                                              "PrepareDiff"},
       {"view.context_pane.tab=branches"}},
      {"down over the branches stops on the last",
       {"FocusPane(context)", "Digit(9)", "Motion(down)"}, {"Redraw", "PrepareDiff", "Redraw", "Redraw"},
       {"view.context_pane.selected_branch=\"refs/heads/main\""}},
      {"bottom then top", {"FocusPane(context)", "Motion(bottom)", "Motion(top)"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw"}, {"view.context_pane.selected_branch=\"refs/heads/b1\""}},
  };
  run_cases(repo, cases);
}

TEST(UpdateMotion, ContextScreenBottomWithoutVisibleRowsSelectsTheRowAtTheOffset) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git branch b1 && git branch b2 && git branch b3");
  // Too short for any Context list row.
  AppHarness harness(repo, 80, 6);
  // The branches are b1, b2, b3, main, so offset 2 is b3. Counting the last shown row as offset
  // plus visible rows minus one would give b2 here, and would fall below zero at offset 0.
  harness.apply({"FocusPane(context)", "ScrollTo(context, vertical, 2)", "Motion(screen-bottom)"});
  // This checks the premise: if the layout ever found room for a row at height 6, the case without
  // visible rows would no longer be tested.
  ASSERT_EQ(harness.app().layout().context_visible_rows, 0);
  EXPECT_EQ(harness.fields({"view.context_pane.selected_branch"}),
            Lines{"view.context_pane.selected_branch=\"refs/heads/b3\""});
}

}  // namespace
}  // namespace ovix::test
