// Clicks and marked sets on a loaded record: which clicks change something, how the Changes,
// hunk and commit selections grow, and what the copy command takes from each pane.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/app_harness.hpp"
#include "support/exact_diff.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// a.txt to f.txt and sub/s.txt, all modified: seven file rows and a folder row.
void six_modified(GitRepo& repo) {
  repo.sh("for f in a b c d e f; do echo $f > $f.txt; done && mkdir sub && echo s > sub/s.txt");
  // The second commit is empty, so HEAD~1 exists for the commit tests while the files still have a
  // single committed version.
  repo.sh("git add . && git commit -q -m init && git commit -q --allow-empty -m second");
  repo.sh("for f in a b c d e f sub/s; do echo more >> $f.txt; done");
}

// Cuts each effect at its first parenthesis, so CopyToClipboard("sub") becomes CopyToClipboard. An
// effect without arguments has no parenthesis; find then gives npos and substr keeps the whole
// text.
Lines names(const Lines& effects) {
  Lines out;
  for (const auto& e : effects) out.push_back(e.substr(0, e.find('(')));
  return out;
}

struct Case {
  const char* what;
  Lines lines;
  Lines effects;  // names
  // Full "path=value" texts; run_cases takes the part before the equals sign as the field to read.
  Lines fields;
};

// Builds a repository per case, because a case may change it through a "!sh" line, as the vanished
// path does. The fixture has to run before the harness is made, since the harness loads its record
// from what is on disk.
void run_cases(const std::vector<Case>& cases, void (*fixture)(GitRepo&)) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    fixture(repo);
    AppHarness harness(repo);
    EXPECT_EQ(names(harness.apply(c.lines)), c.effects);
    Lines wanted;
    // Cuts at the first equals sign, so view.changes_pane.cursor=file("c.txt") asks for
    // view.changes_pane.cursor. The answers are compared in the order asked, so a case may list
    // its fields in any order.
    for (const auto& f : c.fields) wanted.push_back(f.substr(0, f.find('=')));
    EXPECT_EQ(harness.fields(wanted), c.fields);
  }
}

// The cursor starts on a.txt with nothing marked. That is why the first click there gives Redraw
// without PrepareDiff: the row becomes selected, but the previewed row does not change. Rows are
// matched by kind and path together, so asking for a folder named a.txt finds nothing even though
// the file exists.
TEST(UpdateSelection, ChangesClicks) {
  run_cases(
      {
          {"the only selected row under the cursor, focused and previewed: nothing",
           {"SelectChange(single, file, \"a.txt\")", "SelectChange(single, file, \"a.txt\")"},
           {"Redraw"},
           {"view.changes_pane.selection.selected=[file(\"a.txt\")]"}},
          {"the same row with the Preview focused focuses Changes",
           {"SelectChange(single, file, \"a.txt\")", "FocusPane(preview)", "SelectChange(single, file, \"a.txt\")"},
           {"Redraw", "Redraw", "Redraw"},
           {"view.focused_pane=changes", "view.preview_pane.source=changes"}},
          {"Ctrl on a second row with nothing marked marks both and anchors the old cursor",
           {"SelectChange(toggle, file, \"c.txt\")"},
           {"Redraw", "PrepareDiff"},
           {"view.changes_pane.cursor=file(\"c.txt\")", "view.changes_pane.selection.anchor=file(\"a.txt\")",
            "view.changes_pane.selection.selected=[file(\"a.txt\"), file(\"c.txt\")]"}},
          {"Ctrl on a marked row unmarks it",
           {"SelectChange(toggle, file, \"c.txt\")", "SelectChange(toggle, file, \"a.txt\")"},
           {"Redraw", "PrepareDiff", "Redraw", "PrepareDiff"},
           {"view.changes_pane.selection.anchor=file(\"a.txt\")",
            "view.changes_pane.selection.selected=[file(\"c.txt\")]"}},
          {"Shift without an anchor anchors the old cursor",
           {"SelectChange(range, file, \"c.txt\")"},
           {"Redraw", "PrepareDiff"},
           {"view.changes_pane.selection.anchor=file(\"a.txt\")",
            "view.changes_pane.selection.selected=[file(\"a.txt\"), file(\"b.txt\"), file(\"c.txt\")]"}},
          {"a folder row is a row too",
           {"SelectChange(single, folder, \"sub\")"},
           {"Redraw", "PrepareDiff"},
           {"view.changes_pane.cursor=folder(\"sub\")"}},
          {"a vanished path changes nothing",
           {"!sh \"git checkout -q c.txt\"", "SelectChange(single, file, \"zz.txt\")",
            "SelectChange(single, folder, \"a.txt\")"},
           {},
           {"view.changes_pane.cursor=file(\"a.txt\")", "view.changes_pane.selection.selected=[]"}},
      },
      six_modified);
}

// A range is worked out anew from the anchor to the cursor and does not pile up: going from d to f
// and then to b leaves b, c and d, and drops e and f. ToggleVisual gives only Redraw because the
// cursor stays put, while each move adds a PrepareDiff. In the Context case both effects come from
// FocusPane, so the two keys add none.
TEST(UpdateSelection, VisualAndRangesInChanges) {
  run_cases(
      {
          // d.txt is row 4 (rows a, b, c, d, e, f, sub, sub/s.txt).
          {"visual at row 4 then row 6 selects rows 4 to 6; back to row 2 selects 2 to 4",
           {"SelectChange(single, file, \"d.txt\")", "ToggleVisual", "SelectChange(range, file, \"f.txt\")"},
           {"Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff"},
           {"view.changes_pane.selection.anchor=file(\"d.txt\")",
            "view.changes_pane.selection.selected=[file(\"d.txt\"), file(\"e.txt\"), file(\"f.txt\")]",
            "view.changes_pane.selection.visual=true"}},
          {"back past the anchor",
           {"SelectChange(single, file, \"d.txt\")", "ToggleVisual", "SelectChange(range, file, \"f.txt\")",
            "SelectChange(range, file, \"b.txt\")"},
           {"Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff"},
           {"view.changes_pane.selection.selected=[file(\"b.txt\"), file(\"c.txt\"), file(\"d.txt\")]"}},
          {"visual at row 4 then down 2 selects rows 4 to 6; up to row 2 selects 2 to 4",
           {"SelectChange(single, file, \"d.txt\")", "ToggleVisual", "Motion(down)", "Motion(down)"},
           {"Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff"},
           {"view.changes_pane.cursor=file(\"f.txt\")", "view.changes_pane.selection.anchor=file(\"d.txt\")",
            "view.changes_pane.selection.selected=[file(\"d.txt\"), file(\"e.txt\"), file(\"f.txt\")]",
            "view.changes_pane.selection.visual=true"}},
          {"keys back up past the anchor",
           {"SelectChange(single, file, \"d.txt\")", "ToggleVisual", "Motion(down)", "Motion(down)", "Motion(up)",
            "Motion(up)", "Motion(up)", "Motion(up)"},
           {"Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff", "Redraw",
            "PrepareDiff", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff"},
           {"view.changes_pane.cursor=file(\"b.txt\")",
            "view.changes_pane.selection.selected=[file(\"b.txt\"), file(\"c.txt\"), file(\"d.txt\")]",
            "view.changes_pane.selection.visual=true"}},
          {"visual off keeps the anchor and the selection",
           {"ToggleVisual", "ToggleVisual"},
           {"Redraw", "Redraw"},
           {"view.changes_pane.selection.anchor=file(\"a.txt\")",
            "view.changes_pane.selection.selected=[file(\"a.txt\")]", "view.changes_pane.selection.visual=false"}},
          {"Space marks the cursor row and ends visual mode",
           {"ToggleVisual", "ToggleSelectionItem"},
           {"Redraw", "Redraw"},
           {"view.changes_pane.selection.selected=[]", "view.changes_pane.selection.visual=false"}},
          {"visual and Space do nothing in the Context pane", {"FocusPane(context)", "ToggleVisual",
           "ToggleSelectionItem"}, {"Redraw", "PrepareDiff"}, {"view.changes_pane.selection.selected=[]"}},
      },
      six_modified);
}

// Runs as one sequence on one harness: each step starts from the selected commit and the anchor
// left by the step before, so the order of the steps matters.
TEST(UpdateSelection, CommitClicks) {
  GitRepo repo;
  six_modified(repo);
  // Takes the 40 hex digits and leaves out the newline that git prints after them, which would
  // otherwise end up inside the action text.
  const std::string head = repo.git("rev-parse HEAD").substr(0, 40);
  const std::string first = repo.git("rev-parse HEAD~1").substr(0, 40);
  {
    // Shift on a commit with no anchor and nothing selected makes it both.
    AppHarness harness(repo);
    // Clears the commit selected on load, so that the Shift click has nothing to range from and
    // must take the clicked commit as its anchor.
    harness.app().view.history_pane.selected_commit.reset();
    EXPECT_EQ(names(harness.apply({"SelectCommit(extend, \"" + first + "\")"})),
              (Lines{"Redraw", "PrepareDiff", "LoadCommitDetails"}));
    EXPECT_EQ(harness.fields({"view.history_pane.selected_commit", "view.history_pane.range_anchor",
                              "view.focused_pane", "view.preview_pane.source"}),
              (Lines{"view.history_pane.selected_commit=\"" + first + "\"",
                     "view.history_pane.range_anchor=\"" + first + "\"", "view.focused_pane=history",
                     "view.preview_pane.source=history"}));
    // A plain click drops the anchor; clicking the same commit again changes nothing.
    EXPECT_EQ(names(harness.apply({"SelectCommit(single, \"" + head + "\")"})),
              (Lines{"Redraw", "PrepareDiff", "LoadCommitDetails"}));
    // Even Redraw is absent: the click finds the commit selected, the anchor already gone and
    // History focused.
    EXPECT_EQ(harness.apply({"SelectCommit(single, \"" + head + "\")"}), Lines{});
    // Shift now ranges from the selected commit; visual in History drops the anchor again.
    EXPECT_EQ(names(harness.apply({"SelectCommit(extend, \"" + first + "\")", "ToggleVisual"})),
              (Lines{"Redraw", "PrepareDiff", "LoadCommitDetails", "Redraw", "PrepareDiff"}));
    // Only the anchor goes. The selected commit is still the one reached by the last Shift click,
    // and the copy below depends on that.
    EXPECT_EQ(harness.fields({"view.history_pane.range_anchor"}), Lines{"view.history_pane.range_anchor=none"});
    // A commit that is not loaded changes nothing.
    EXPECT_EQ(harness.apply({"SelectCommit(single, \"0000000000000000000000000000000000000000\")"}), Lines{});
    // Copy in History gives the selected commit's id.
    EXPECT_EQ(harness.apply({"CopyIdentity"}),
              (Lines{"CopyToClipboard(\"" + first + "\")", "Redraw"}));
    EXPECT_EQ(harness.app().view.status, "Requested explicit terminal clipboard copy.");
  }
}

// A Preview holding `diff` with one hunk-header row per hunk, as a prepared diff would show it.
void show_diff(app::App& app, git::diff::ExactDiff diff) {
  // Collects the header rows while the diff is still whole; it is moved into the prepared diff at
  // the end, so this loop cannot come after that.
  auto rows = std::make_shared<std::vector<diff::DiffRow>>();
  for (const auto& file : diff.files) {
    for (const auto& hunk : file.hunks) {
      diff::DiffRow row;
      // The file and hunk ids are what tie a row to its hunk in the diff, so they must be taken
      // from the same diff that is shown.
      row.file = file.id;
      row.hunk = hunk.id;
      row.kind = diff::RowKind::HunkHeader;
      rows->push_back(row);
    }
  }
  auto presentation = std::make_shared<diff::DiffPresentation>();
  presentation->rows = rows;
  app.view.preview_pane.presentation =
      app::PreviewPresentation{std::make_shared<diff::PreparedDiff>(diff::PreparedDiff{std::move(diff), {}}), presentation};
}

// Three hunks far apart in one file, modified in the working tree.
void three_hunks(GitRepo& repo) {
  repo.sh("seq 1 60 > n.txt && git add n.txt && git commit -q -m init");
  // The anchored patterns match whole lines, so the 5 does not also change 15 or 50.
  repo.sh("sed -i -e 's/^5$/five/' -e 's/^30$/thirty/' -e 's/^55$/fifty-five/' n.txt");
}

TEST(UpdateSelection, HunkClicksAndSets) {
  GitRepo repo;
  three_hunks(repo);
  // Taken once and shown by copy, so the ids read from it are the ones the Preview holds.
  const auto worktree = acquire_diff(repo, {git::diff::DiffTarget::Worktree{}}, {"n.txt"});
  // The numbers are positions in the diff counted from 1, while the vector of ids that comes back
  // is indexed from 0: ids[0] is the first hunk.
  const auto ids = hunk_ids(worktree, {1, 2, 3});
  ASSERT_EQ(ids.size(), 3u);
  const auto hunk = [&](std::size_t i) { return std::to_string(ids[i]); };
  {
    AppHarness harness(repo);
    auto& preview = harness.app().view.preview_pane;
    show_diff(harness.app(), worktree);
    // This click also sets the anchor that the Shift click further down ranges from.
    EXPECT_EQ(harness.apply({"SelectHunk(single, " + hunk(0) + ")"}), Lines{"Redraw"});
    EXPECT_EQ(harness.app().view.focused_pane, app::Pane::Preview);
    // Shift ranges over the actionable hunks from the anchor.
    harness.apply({"SelectHunk(range, " + hunk(2) + ")"});
    // A set compares by membership, so the order in which the hunks were clicked plays no part.
    EXPECT_EQ(preview.selected_hunks, (std::set<std::uint64_t>{ids[0], ids[1], ids[2]}));
    // Ctrl removes one; Space on the cursor's hunk toggles it back.
    harness.apply({"SelectHunk(toggle, " + hunk(1) + ")"});
    // The hunk leaves the set but the cursor moves onto it, which is why the Space below brings
    // back this hunk and not another.
    EXPECT_EQ(preview.selected_hunks, (std::set<std::uint64_t>{ids[0], ids[2]}));
    EXPECT_EQ(harness.apply({"ToggleSelectionItem"}), Lines{"Redraw"});
    EXPECT_EQ(preview.selected_hunks, (std::set<std::uint64_t>{ids[0], ids[1], ids[2]}));
    // Visual starts at the cursor with exactly its hunk; copy names it.
    EXPECT_EQ(harness.apply({"ToggleVisual"}), Lines{"Redraw"});
    // Visual replaces the set rather than adding to it: three selected hunks become the one under
    // the cursor.
    EXPECT_EQ(preview.selected_hunks, (std::set<std::uint64_t>{ids[1]}));
    EXPECT_EQ(harness.apply({"CopyIdentity"}),
              (Lines{"CopyToClipboard(\"diff-hunk:" + hunk(1) + "\")", "Redraw"}));
    // An id of no hunk of this diff is refused with the refresh request.
    harness.apply({"SelectHunk(single, 7)"});
    EXPECT_EQ(harness.app().view.status,
              "That hunk is review-only or stale; refresh the exact diff before mutation.");
    // A refused click leaves the cursor where it was, on the middle hunk.
    EXPECT_EQ(preview.hunk_cursor, ids[1]);
  }
  // Review-only diffs: a commit diff, and the working tree with whitespace ignored.
  repo.sh("git commit -q -am change");
  // The change has just been committed, so it is now HEAD that holds the three hunks. No paths are
  // given, so the whole commit is taken.
  const auto commit = acquire_diff(repo, {git::diff::DiffTarget::Commit{repo.git("rev-parse HEAD").substr(0, 40)}},
                                   {});
  repo.sh("sed -i -e 's/^10$/ 10/' -e 's/^20$/twenty/' n.txt");
  const auto ignoring = acquire_diff(repo, {git::diff::DiffTarget::Worktree{}}, {"n.txt"}, true);
  for (const auto* review : {&commit, &ignoring}) {
    SCOPED_TRACE(review == &commit ? "commit diff" : "whitespace ignored");
    ASSERT_FALSE(review->files.empty());
    ASSERT_FALSE(review->files.front().hunks.empty());
    // A real id from the diff on show, so the refusal below comes from the kind of diff and not
    // from an unknown id.
    const std::uint64_t id = review->files.front().hunks.front().id;
    AppHarness harness(repo);
    auto& app = harness.app();
    show_diff(app, *review);
    // The click is refused but still redraws, because the status message has changed.
    EXPECT_EQ(harness.apply({"SelectHunk(single, " + std::to_string(id) + ")"}), Lines{"Redraw"});
    EXPECT_EQ(app.view.status, "That hunk is review-only or stale; refresh the exact diff before mutation.");
    EXPECT_TRUE(app.view.preview_pane.selected_hunks.empty());
    EXPECT_FALSE(app.view.preview_pane.hunk_cursor.has_value());
    // With the cursor on it, Space is refused and visual says why.
    app.view.focused_pane = app::Pane::Preview;
    // Set by hand, because the refused click did not move the cursor here, and the two keys below
    // act on the hunk under it.
    app.view.preview_pane.hunk_cursor = id;
    app.view.status.reset();
    // Space is refused silently, without even a Redraw, whereas visual redraws to show its
    // message.
    EXPECT_EQ(harness.apply({"ToggleSelectionItem"}), Lines{});
    EXPECT_EQ(harness.apply({"ToggleVisual"}), Lines{"Redraw"});
    EXPECT_EQ(app.view.status, "Visual hunk selection requires an exact actionable hunk.");
    EXPECT_TRUE(app.view.preview_pane.selected_hunks.empty());
    EXPECT_FALSE(app.view.preview_pane.visual);
  }
}

TEST(UpdateSelection, CopiedIdentities) {
  GitRepo repo;
  six_modified(repo);
  repo.sh("git branch topic && git tag v1");
  // One harness serves every case, so each begins with the focus and selection left by the one
  // before. CopyIdentity takes from the focused pane, which the selecting line of each case sets
  // up.
  AppHarness harness(repo);
  auto& app = harness.app();
  struct Copy {
    const char* what;
    Lines lines;
    Lines effects;
  } cases[] = {
      {"a Changes row copies its path", {"SelectChange(single, folder, \"sub\")", "CopyIdentity"},
       {"CopyToClipboard(\"sub\")", "Redraw"}},
      {"a branch its name", {"Context(0)", "SelectBranch(\"refs/heads/topic\")", "CopyIdentity"},
       {"CopyToClipboard(\"topic\")", "Redraw"}},
      {"a tag its name", {"SelectTag(\"refs/tags/v1\")", "CopyIdentity"}, {"CopyToClipboard(\"v1\")", "Redraw"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto effects = harness.apply(c.lines);
    // Guards the subtraction below, which would step before the start of a shorter list.
    ASSERT_GE(effects.size(), 2u);
    // Only the last two effects are compared, since the selecting lines put effects of their own
    // in front of those of the copy.
    EXPECT_EQ(Lines(effects.end() - 2, effects.end()), c.effects);
  }
  // An empty Preview has nothing to copy: no clipboard effect.
  app.view.focused_pane = app::Pane::Preview;
  app.view.preview_pane.presentation.reset();
  // A hunk under the cursor would be copied as "diff-hunk:" and its id, so the cursor has to be
  // cleared along with the diff.
  app.view.preview_pane.hunk_cursor.reset();
  EXPECT_EQ(harness.apply({"CopyIdentity"}), Lines{"Redraw"});
  EXPECT_EQ(app.view.status, "Nothing copyable is selected in this pane.");
}

}  // namespace
}  // namespace ovix::test
