// Updates on a loaded record: the effects each action list gives and the fields it leaves.
#include <gtest/gtest.h>

#include "support/app_harness.hpp"

namespace ovix::test {
namespace {

// Leaves one path for the loaded record to report: the file is committed first, so the appended
// line makes it modified and not untracked. The last case relies on this with paths=1 and a single
// history entry.
void one_modified_file(GitRepo& repo) {
  repo.commit_file("src/main.rs", "fn main() {}\n", "init");
  repo.sh("echo '// more' >> src/main.rs");
}

TEST(AppUpdate, ViewActionsOnALoadedRecord) {
  // The expected effects belong to the whole action list, and an action that changes nothing adds
  // none: three Hover lines, one of them a repeat, give two Redraws. Cases with nullptr in place
  // of a repository setup look only at view text.
  const std::vector<UpdateCase> cases = {
      {"a resize to a new size raises the layout generation once and clears the hover hint",
       one_modified_file,
       {"Hover(\"Stage\")", "Resize(100, 20)"},
       {"Redraw", "Redraw"},
       // The installed repository load started generation 1, its configuration load 2.
       {"view.hover_hint=none", "view.layout_generation=3", "view.terminal_width=100", "view.terminal_height=20"}},
      {"the size the record already has changes nothing",
       one_modified_file,
       {"Resize(80, 24)"},
       {},
       {"view.layout_generation=2", "view.terminal_width=80"}},
      {"a status text is kept as given, escapes and all",
       nullptr,
       {"SetStatus(\"line\\none\\x1b\")"},
       {"Redraw"},
       {"view.status=\"line\\none\\x1b\""}},
      {"the same hover twice redraws once",
       nullptr,
       {"Hover(\"Fetch\")", "Hover(\"Fetch\")", "Hover(none)"},
       {"Redraw", "Redraw"},
       {"view.hover_hint=none"}},
      {"the loaded state is what the loaders gave",
       one_modified_file,
       {},
       {},
       {"repository=ready(paths=1, head=branch(\"main\"))", "branches=[\"main\"]", "history.entries=shared(1)",
        "view.focused_pane=changes", "view.context_pane.tab=branches"}},
  };
  for (const auto& c : cases) expect_update(c);
}

}  // namespace
}  // namespace ovix::test
