// The search lines, the push filter and the Escape that peels one layer per press, on loaded
// records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/search_matches.hpp"
#include "git/remote/stash_search_text.hpp"
#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

// Leaves one commit on two branches and three untracked files. README stays clean, so the Changes
// rows come only from Makefile, the folder src and the two files in it. Topic points at the same
// commit as the starting branch, so the History search has just that one root commit to find.
void two_files(GitRepo& repo) {
  repo.commit_file("README", "r\n", "Initial import");
  repo.sh("git branch topic");
  repo.sh("mkdir src && echo m > src/main.rs && echo l > src/lib.rs && echo x > Makefile");
}

TEST(UpdateSearch, TypingErasingAndClosing) {
  GitRepo repo;
  two_files(repo);
  struct Case {
    const char* what;
    Lines lines;
    Lines effects;
    // Whole "path=value" texts, so each entry names the field to read as well as the value it must
    // have.
    Lines fields;
  } cases[] = {
      {"DEL and a C1 control are refused, a no-break space is taken",
       {"SearchOpen", "SearchChar(0x7f)", "SearchChar(0x85)", "SearchChar(0xa0)"}, {"Redraw", "Redraw"},
       {"view.changes_pane.search.query=\"\u00a0\""}},
      {"a character with no line open goes nowhere", {"SearchChar('a')"}, {}, {"view.changes_pane.search.query=\"\""}},
      {"backspace on an open empty line is handled", {"SearchOpen", "SearchBackspace"}, {"Redraw", "Redraw"},
       {"view.changes_pane.search.input_active=true"}},
      {"backspace with nothing open is not", {"SearchBackspace"}, {}, {}},
      {"submit with nothing open", {"SearchSubmit"}, {}, {}},
      {"upper case finds lower-case paths and moves the cursor",
       {"SearchOpen", "SearchChar('M')", "SearchChar('A')", "SearchChar('I')", "SearchChar('N')"},
       // "m" and "ma" also find Makefile, where the cursor is; "mai" moves it.
       {"Redraw", "Redraw", "Redraw", "Redraw", "PrepareDiff", "Redraw"},
       {"view.changes_pane.search.matches=[file(\"src/main.rs\")]", "view.changes_pane.search.current_match=0",
        "view.changes_pane.cursor=file(\"src/main.rs\")"}},
      {"backspace erases a whole character", {"SearchOpen", "SearchChar(0xe9)", "SearchBackspace"},
       {"Redraw", "Redraw", "Redraw"}, {"view.changes_pane.search.query=\"\""}},
      {"submit closes the line and keeps the matches",
       // "r" finds the folder src first, "rs" only its files.
       {"SearchOpen", "SearchChar('r')", "SearchChar('s')", "SearchSubmit"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff", "Redraw"},
       {"view.changes_pane.search.input_active=false", "view.changes_pane.search.query=\"rs\"",
        "view.changes_pane.search.matches=[file(\"src/lib.rs\"), file(\"src/main.rs\")]"}},
      {"stepping wraps forward and backward",
       {"SearchOpen", "SearchChar('r')", "SearchChar('s')", "SearchSubmit", "SearchStep(next)", "SearchStep(next)"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw", "PrepareDiff", "Redraw", "Redraw", "PrepareDiff", "Redraw",
        "PrepareDiff"},
       {"view.changes_pane.search.current_match=0", "view.changes_pane.cursor=file(\"src/lib.rs\")"}},
      {"stepping with no matches declines", {"SearchStep(next)"}, {}, {}},
      {"an empty query matches nothing", {"SearchOpen", "SearchChar('s')", "SearchBackspace"},
       {"Redraw", "Redraw", "PrepareDiff", "Redraw"},
       {"view.changes_pane.search.matches=[]", "view.changes_pane.search.current_match=none"}},
      {"the Context search selects the matching branch",
       {"FocusPane(context)", "SearchOpen", "SearchChar('T')", "SearchChar('o')"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw", "Redraw"},
       {"view.context_pane.search.matches=[branch(\"refs/heads/topic\")]",
        "view.context_pane.selected_branch=\"refs/heads/topic\""}},
      {"the History search finds the root commit by its subject",
       {"FocusPane(history)", "SearchOpen", "SearchChar('I')", "SearchChar('N')", "SearchChar('I')",
        "SearchChar('T')", "SearchChar('I')", "SearchChar('A')", "SearchChar('L')"},
       {"Redraw", "PrepareDiff", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw", "Redraw"},
       {"view.history_pane.search.current_match=0"}},
  };
  // A new harness per case resets the query, the matches and the cursor. The repository can be
  // shared because the lines here only search and move the focus.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AppHarness harness(repo);
    EXPECT_EQ(effect_names(harness.apply(c.lines)), c.effects);
    EXPECT_EQ(fields_like(harness, c.fields), c.fields);
  }
}

// Sets the current match by hand, because typing a query that finds something leaves one set and
// these starting points would not come up otherwise.
TEST(UpdateSearch, StepsWithoutACurrentMatch) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("echo 1 > x1 && echo 2 > x2 && echo 3 > x3");
  AppHarness harness(repo);
  harness.apply({"SearchOpen", "SearchChar('x')", "SearchSubmit"});
  // A reference into the live record, so values written through it are seen by the next apply, and
  // the results of that apply are read back through it.
  auto& search = harness.app().view.changes_pane.search;
  ASSERT_EQ(search.matches.size(), 3u);
  // Starts on the last of three matches, so next has to wrap from 2 to 0.
  search.current_match = 2;
  harness.apply({"SearchStep(next)"});
  EXPECT_EQ(search.current_match, 0u);
  // With no current match, previous enters the list from its end and lands on index 2. The cursor
  // follows to x3, the file of that match.
  search.current_match.reset();
  harness.apply({"SearchStep(previous)"});
  EXPECT_EQ(search.current_match, 2u);
  EXPECT_EQ(harness.app().view.changes_pane.cursor, (model::path_tree::TreeRow{model::path_tree::RowKind::File, "x3"}));
}

TEST(UpdateSearch, PushFilterAndPicker) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  AppHarness harness(repo);
  auto& view = harness.app().view;
  app::PushDestinationPicker picker;
  // Two pairs share a remote and two share a ref, so neither part alone identifies a pair. The
  // letters typed below are chosen for this: "b" and "u" occur only in backup, and "top" only in
  // the topic ref.
  picker.all = {{"origin", "refs/heads/main"}, {"backup", "refs/heads/main"}, {"origin", "refs/heads/topic"}};
  // The picker is put in place without its filter having run, so the visible list that stepping
  // walks has to be filled here.
  picker.visible = picker.all;
  // The view gets its own copy. The local picker keeps its full list and is used again at the end
  // of the test.
  view.push_picker = picker;

  // Stepping wraps in both directions.
  EXPECT_EQ(effect_names(harness.apply({"SearchStep(previous)"})), Lines{"Redraw"});
  // Selection starts at 0, so one step back wraps to the last of the three visible pairs.
  EXPECT_EQ(view.push_picker->selected, 2u);
  harness.apply({"SearchStep(next)"});
  EXPECT_EQ(view.push_picker->selected, 0u);

  // Typing filters; the open picker takes the search line, not the pane.
  harness.apply({"SearchOpen", "SearchChar('b')"});
  EXPECT_TRUE(view.push_picker->filter_editing);
  EXPECT_FALSE(view.changes_pane.search.input_active);
  EXPECT_EQ(view.push_picker->visible, (std::vector<app::PushDestination>{{"backup", "refs/heads/main"}}));
  // The selected index counts in the visible list, not in the full one, so backup is 0 here
  // although it is the second pair overall.
  EXPECT_EQ(view.push_picker->selected, 0u);
  // A filter that keeps the selected pair keeps it selected; one that drops it selects the first.
  harness.apply({"SearchBackspace"});
  EXPECT_EQ(view.push_picker->visible.size(), 3u);
  // The pair stays selected while its index changes: backup was 0 in the filtered list and is 1
  // once all three are visible again.
  EXPECT_EQ(view.push_picker->selected, 1u);
  harness.apply({"SearchStep(next)"});
  EXPECT_EQ(view.push_picker->selected, 2u);
  harness.apply({"SearchChar('t')", "SearchChar('o')", "SearchChar('p')"});
  EXPECT_EQ(view.push_picker->visible, (std::vector<app::PushDestination>{{"origin", "refs/heads/topic"}}));
  harness.apply({"SearchBackspace", "SearchBackspace", "SearchBackspace", "SearchChar('u')"});
  // Erasing "top" brings back all three pairs with topic still selected. The "u" then drops topic,
  // so the selection falls back to index 0, which is now backup.
  EXPECT_EQ(view.push_picker->selected, 0u);
  EXPECT_EQ(view.push_picker->visible.front().remote, "backup");

  // Escape ends the editing first, then closes the picker.
  harness.apply({"Escape"});
  // The filter still holds "u" at this point; the first Escape only leaves editing. This has to be
  // an assertion that stops the test, since the next line reads through the optional.
  ASSERT_TRUE(view.push_picker.has_value());
  EXPECT_FALSE(view.push_picker->filter_editing);
  harness.apply({"Escape"});
  EXPECT_FALSE(view.push_picker.has_value());

  // An empty filter keeps every pair; a filter matching nothing leaves none.
  picker.filter = "";
  // Called directly on the local copy, which no key press above has touched, so its full list
  // still has three pairs.
  picker.refilter();
  EXPECT_EQ(picker.visible.size(), 3u);
  picker.filter = "zzz";
  picker.refilter();
  EXPECT_TRUE(picker.visible.empty());
}

TEST(SearchMatches, SearchedTexts) {
  git::BranchRef branch{"refs/heads/main", "main", "abc123", std::nullopt, 0, 0, true};
  // A missing upstream leaves its place empty between two separators, hence the double space. The
  // full ref name is not part of the searched text.
  EXPECT_EQ(app::branch_search_text(branch), "main  abc123");
  branch.upstream = "origin/main";
  EXPECT_EQ(app::branch_search_text(branch), "main origin/main abc123");
  EXPECT_EQ(app::tag_search_text({"refs/tags/v1", "v1", "t0", "c0"}), "v1 t0 c0");
  // The leading space belongs to the expected text, the name appears once although two fields hold
  // it, and the URLs of the first list come before those of the second.
  EXPECT_EQ(app::remote_search_text({"origin", "origin", {"https://a", "https://b"}, {"ssh://c"}, std::nullopt}),
            " origin https://a https://b ssh://c");
}

TEST(SearchMatches, StashSearchTextJoinsItsFieldsAndLowerCasesInFull) {
  git::stash::StashEntry stash;
  stash.selector = "stash@{0}";
  stash.key.id = "ABC";
  stash.date = "2024-01-02T03:04:05+00:00";
  stash.subject = "WIP on Main: ÄÖ";
  // The second name holds a byte that is not valid UTF-8. It must come out as the replacement
  // character, so that the rest of the name and the text after it stay searchable.
  stash.paths = {"Dir/A.txt", "b\xff.txt"};
  EXPECT_EQ(git::remote::stash_search_text(stash),
            "stash@{0} abc 2024-01-02t03:04:05+00:00 wip on main: äö dir/a.txt b\ufffd.txt");
  stash.paths.clear();
  // The separator before the paths is written even when there are none, so the text ends in a
  // space.
  EXPECT_EQ(git::remote::stash_search_text(stash), "stash@{0} abc 2024-01-02t03:04:05+00:00 wip on main: äö ");
}

}  // namespace
}  // namespace ovix::test
