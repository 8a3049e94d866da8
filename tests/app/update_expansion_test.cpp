// Expanding a commit's or a stash's files, Enter, h and l, and the two pickers' rows, on loaded
// records of real repositories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context_rows.hpp"
#include "model/path_tree/build_rows.hpp"
#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

Lines names(const Lines& effects) {
  Lines out;
  for (const auto& e : effects) out.push_back(e.substr(0, e.find('(')));
  return out;
}

std::string rev(const GitRepo& repo, const std::string& what) { return repo.git("rev-parse " + what).substr(0, 40); }

// Two commits touching different files, a modified file in a folder, and one stash.
void history_and_stash(GitRepo& repo) {
  repo.commit_file("src/a.txt", "a\n", "first");
  repo.commit_file("b.txt", "b\n", "second");
  repo.sh("echo stashed >> b.txt && git stash -q && echo more >> src/a.txt");
}

TEST(UpdateExpansion, CommitFiles) {
  GitRepo repo;
  history_and_stash(repo);
  const std::string head = rev(repo, "HEAD");
  const std::string first = rev(repo, "HEAD~1");
  AppHarness harness(repo);
  auto& app = harness.app();
  const auto expand = [&](const std::string& id) { return "ToggleCommitFiles(\"" + id + "\")"; };

  // Expanding asks for the files; once they are loaded, a second expansion asks for nothing.
  EXPECT_EQ(names(harness.apply({expand(head)})),
            (Lines{"Redraw", "LoadCommitFiles", "PrepareDiff", "LoadCommitDetails"}));
  harness.apply({"!perform"});
  ASSERT_NE(app.commit_files, nullptr);
  EXPECT_EQ(app.view.history_pane.expanded_commit, head);
  // Selecting a file row; selecting it again with History focused changes nothing.
  const std::string file_row = "SelectCommitFile(file, \"b.txt\", 0, \"" + head + "\")";
  EXPECT_EQ(names(harness.apply({file_row})), (Lines{"Redraw", "PrepareDiff"}));
  EXPECT_EQ(harness.apply({file_row}), Lines{});
  // A row that is not among the commit's files, or of a commit that is not expanded: nothing.
  EXPECT_EQ(harness.apply({"SelectCommitFile(file, \"src/a.txt\", 0, \"" + head + "\")",
                           "SelectCommitFile(file, \"src/a.txt\", 0, \"" + first + "\")"}),
            Lines{});
  // Toggling the expanded commit collapses it, selects its row and previews the whole commit.
  EXPECT_EQ(names(harness.apply({expand(head)})), (Lines{"Redraw", "PrepareDiff"}));
  EXPECT_EQ(app.view.history_pane.expanded_commit, std::nullopt);
  EXPECT_EQ(app.view.history_pane.file_cursor, std::nullopt);
  EXPECT_TRUE(app.preview_request()->request.paths.empty());
  // Expanding it again keeps its loaded files: no load.
  EXPECT_EQ(names(harness.apply({expand(head)})), (Lines{"Redraw"}));
  // Expanding another drops the first's files and asks for its own.
  EXPECT_EQ(names(harness.apply({expand(first)})),
            (Lines{"Redraw", "LoadCommitFiles", "PrepareDiff", "LoadCommitDetails"}));
  EXPECT_EQ(app.commit_files, nullptr);
  // A commit that is not in the history: nothing at all.
  EXPECT_EQ(harness.apply({expand("0000000000000000000000000000000000000000")}), Lines{});
}

// The file trees are built when the files arrive or a stash opens, then shared by every snapshot
// until their inputs change: a frame finds them made.
TEST(UpdateExpansion, TreesAreBuiltWhenTheirInputsChange) {
  GitRepo repo;
  history_and_stash(repo);
  const std::string head = rev(repo, "HEAD");
  AppHarness harness(repo);
  auto& app = harness.app();
  const auto built_from_record = [&] {
    return app.expanded_trees != nullptr &&
           app.expanded_trees->built_from(app.commit_files.get(), app.stashes, app.view.context_pane.expanded_stashes);
  };
  ASSERT_TRUE(built_from_record());
  EXPECT_FALSE(app.expanded_trees->commit_tree);

  harness.apply({"ToggleCommitFiles(\"" + head + "\")", "!perform"});
  ASSERT_NE(app.commit_files, nullptr);
  ASSERT_TRUE(built_from_record());
  const auto tree = app.expanded_trees->commit_tree;
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->rows, model::path_tree::build_rows(app.commit_files->paths, true));
  EXPECT_EQ(app.snapshot().expanded_trees, app.expanded_trees);
  // Keys that change none of the inputs keep the very same trees.
  harness.apply({"Motion(down)", "Motion(up)"});
  EXPECT_EQ(app.expanded_trees->commit_tree, tree);

  // Opening the stash builds its tree and keeps the commit's.
  harness.apply({"ToggleStashFiles(stash@{0})"});
  ASSERT_TRUE(built_from_record());
  ASSERT_EQ(app.expanded_trees->stashes.size(), 1u);
  EXPECT_EQ(app.expanded_trees->stash_tree(app.stashes[0])->rows, app::stash_file_rows(app.stashes[0]));
  EXPECT_EQ(app.expanded_trees->commit_tree, tree);
  // Closing it and collapsing the commit drop them.
  harness.apply({"ToggleStashFiles(stash@{0})", "ToggleCommitFiles(\"" + head + "\")",
                 "ToggleCommitFiles(\"" + rev(repo, "HEAD~1") + "\")"});
  ASSERT_TRUE(built_from_record());
  EXPECT_TRUE(app.expanded_trees->stashes.empty());
  EXPECT_FALSE(app.expanded_trees->commit_tree);
}

TEST(UpdateExpansion, ActivateAndFold) {
  GitRepo repo;
  history_and_stash(repo);
  struct Case {
    const char* what;
    Lines lines;
    Lines effects;  // names
    Lines fields;
  } cases[] = {
      // The cursor starts on the folder row.
      {"Enter on a folder collapses it",
       {"SelectChange(single, folder, \"src\")", "Activate"},
       {"Redraw", "Redraw"},
       {"view.changes_pane.collapsed=[\"src\"]", "view.focused_pane=changes"}},
      {"Enter on a collapsed folder expands it",
       {"SelectChange(single, folder, \"src\")", "Activate", "Activate"},
       {"Redraw", "Redraw", "Redraw"},
       {"view.changes_pane.collapsed=[]"}},
      {"Enter on a collapsed folder expands it and the search finds what it holds",
       {"SelectChange(single, folder, \"src\")", "Activate", "SearchOpen", "SearchChar('a')", "SearchChar('.')",
        "SearchSubmit", "Activate"},
       {"Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw"},
       {"view.changes_pane.collapsed=[]", "view.changes_pane.search.matches=[file(\"src/a.txt\")]",
        "view.changes_pane.search.current_match=0"}},
      {"Enter on a file focuses the Preview with source Changes",
       // The folder's only file: the same diff, nothing to prepare again.
       {"SelectChange(single, file, \"src/a.txt\")", "Activate"},
       {"Redraw", "Redraw"},
       {"view.focused_pane=preview", "view.preview_pane.source=changes"}},
      {"Enter in History focuses the Preview with source History",
       {"FocusPane(history)", "Activate"},
       {"Redraw", "PrepareDiff", "Redraw"},
       {"view.focused_pane=preview", "view.preview_pane.source=history"}},
      {"Enter in the Preview does nothing", {"FocusPane(preview)", "Activate"}, {"Redraw"}, {}},
      {"l expands the commit's files, h collapses them",
       {"FocusPane(history)", "CollapseOrExpand(right)", "!perform", "CollapseOrExpand(left)"},
       {"Redraw", "PrepareDiff", "Redraw", "LoadCommitFiles", "< CommitFilesLoaded", "Redraw", "Redraw"},
       {"view.history_pane.expanded_commit=none"}},
      {"h on a commit that is not expanded leaves the program's panes",
       {"FocusPane(history)", "CollapseOrExpand(left)"},
       {"Redraw", "PrepareDiff", "PaneCommand"},
       {"view.focused_pane=history"}},
      {"l on an expanded stash goes to the Preview",
       {"ToggleStashFiles(stash@{0})", "CollapseOrExpand(right)"},
       {"Redraw", "PrepareDiff", "Redraw"},
       {"view.focused_pane=preview", "view.preview_pane.source=context"}},
      {"h on an expanded stash hides its files",
       {"ToggleStashFiles(stash@{0})", "CollapseOrExpand(left)"},
       {"Redraw", "PrepareDiff", "Redraw"},
       {"view.context_pane.expanded_stashes=[]", "view.focused_pane=context"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo);
    EXPECT_EQ(names(harness.apply(c.lines)), c.effects);
    Lines wanted;
    for (const auto& f : c.fields) wanted.push_back(f.substr(0, f.find('=')));
    EXPECT_EQ(harness.fields(wanted), c.fields);
  }
}

TEST(UpdateExpansion, StashFilesAndPickers) {
  GitRepo repo;
  history_and_stash(repo);
  AppHarness harness(repo);
  auto& app = harness.app();
  // A file of a collapsed stash is ignored.
  EXPECT_EQ(harness.apply({"SelectStashFile(file, \"b.txt\", 0, stash@{0})"}), Lines{});
  // Toggling an unselected stash selects it, focuses Context and shows its files.
  app.view.context_pane.selected_stash.reset();
  EXPECT_EQ(names(harness.apply({"ToggleStashFiles(stash@{0})"})), (Lines{"Redraw", "PrepareDiff"}));
  EXPECT_EQ(app.view.focused_pane, app::Pane::Context);
  EXPECT_EQ(app.view.context_pane.tab, app::ContextTab::Stashes);
  EXPECT_EQ(app.view.context_pane.expanded_stashes.size(), 1u);
  // Now its file can be clicked, once.
  EXPECT_EQ(names(harness.apply({"SelectStashFile(file, \"b.txt\", 0, stash@{0})"})), (Lines{"Redraw", "PrepareDiff"}));
  EXPECT_EQ(harness.apply({"SelectStashFile(file, \"b.txt\", 0, stash@{0})"}), Lines{});
  // Again hides them and keeps it selected.
  harness.apply({"ToggleStashFiles(stash@{0})"});
  EXPECT_TRUE(app.view.context_pane.expanded_stashes.empty());
  EXPECT_TRUE(app.view.context_pane.selected_stash.has_value());
  EXPECT_EQ(harness.apply({"SelectStash(stash@{0})"}), Lines{});

  // The remote picker: choosing the selected row changes nothing, another row moves it.
  app.view.remote_picker = app::RemotePicker{{"origin", "upstream"}, 0};
  EXPECT_EQ(harness.apply({"ChooseRemote(\"origin\")", "ChooseRemote(\"nowhere\")"}), Lines{});
  EXPECT_EQ(harness.apply({"ChooseRemote(\"upstream\")"}), Lines{"Redraw"});
  EXPECT_EQ(app.view.remote_picker->selected, 1u);
  app.view.remote_picker.reset();
  EXPECT_EQ(harness.apply({"ChooseRemote(\"upstream\")"}), Lines{});
  // The push-destination picker matches both names among the listed pairs.
  app::PushDestinationPicker push;
  push.all = push.visible = {{"origin", "refs/heads/main"}, {"origin", "refs/heads/topic"}};
  app.view.push_picker = push;
  EXPECT_EQ(harness.apply({"ChoosePushDestination(\"upstream\", \"refs/heads/topic\")"}), Lines{});
  EXPECT_EQ(harness.apply({"ChoosePushDestination(\"origin\", \"refs/heads/topic\")"}), Lines{"Redraw"});
  EXPECT_EQ(app.view.push_picker->selected, 1u);
}

}  // namespace
}  // namespace ovix::test
