// The layout of the live record and of its snapshots, the repository memo behind both, and the
// command lists read from the record, on real repositories.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/frame_commands.hpp"
#include "app/natural_width.hpp"
#include "app_script/action_text.hpp"
#include "model/path_tree/row_prefix.hpp"
#include "support/app_harness.hpp"
#include "support/git_repo.hpp"
#include "support/loaded_context.hpp"

namespace ovix::app {
namespace {

using test::AppHarness;
using test::GitRepo;
using Ids = std::vector<int>;

Ids ids(const CommandList& list) {
  Ids out;
  for (auto id : list) out.push_back(static_cast<int>(id));
  return out;
}

void clean_main(GitRepo& repo) { repo.commit_file("a.txt", "a\n", "init"); }
void modified_main_rs(GitRepo& repo) {
  repo.commit_file("src/main.rs", "fn main() {}\n", "init");
  repo.sh("echo '// more' >> src/main.rs");
}
void detached(GitRepo& repo) {
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git checkout -q --detach");
}
void merge_conflict(GitRepo& repo) { test::start_conflicting_merge(repo); }
// Files named so that each row is wider than every title and message.
void changed_files(GitRepo& repo, int count) {
  repo.sh("for i in $(seq 10 $((9 + " + std::to_string(count) +
          "))); do echo x > file-with-a-rather-long-name-$i.txt; done; git add . && git commit -qm init && "
          "for f in *.txt; do echo y >> $f; done");
}

struct Fixture {
  const char* what;
  std::function<void(GitRepo&)> make;
};

const std::vector<Fixture>& fixtures() {
  static const std::vector<Fixture> kFixtures = {
      {"clean", clean_main},
      {"modified", modified_main_rs},
      {"detached", detached},
      {"conflict", merge_conflict},
      {"35 files", [](GitRepo& r) { changed_files(r, 35); }},
      {"36 files", [](GitRepo& r) { changed_files(r, 36); }},
  };
  return kFixtures;
}

struct Size {
  std::uint16_t width, height;
};
// The mode boundaries, the tab bands and the smallest heights.
constexpr Size kSizes[] = {{35, 24}, {120, 7}, {36, 8},  {95, 40}, {200, 17}, {96, 18}, {100, 20},
                           {80, 24}, {85, 24}, {75, 24}, {60, 24}, {38, 24},  {39, 24}, {120, 3}, {120, 40}};

// Every route, with the Preview focused on each source, and with search lines shown.
std::vector<std::function<void(ViewState&)>> views() {
  std::vector<std::function<void(ViewState&)>> out;
  for (Pane pane : {Pane::Changes, Pane::History, Pane::Context}) {
    out.push_back([pane](ViewState& v) { v.focused_pane = pane; });
  }
  for (ContextTab tab : {ContextTab::Tags, ContextTab::Remotes, ContextTab::Stashes}) {
    out.push_back([tab](ViewState& v) {
      v.focused_pane = Pane::Context;
      v.context_pane.tab = tab;
      v.context_pane.search.query = "x";
    });
  }
  out.push_back([](ViewState& v) {
    v.focused_pane = Pane::Preview;
    v.preview_pane.source = PreviewSource::History;
  });
  out.push_back([](ViewState& v) {
    v.changes_pane.search.input_active = true;
    v.master_width_override = 40;
  });
  return out;
}

TEST(AppLayout, ASnapshotsFrameLayoutEqualsTheRecordsLayout) {
  for (const auto& fixture : fixtures()) {
    SCOPED_TRACE(fixture.what);
    GitRepo repo;
    fixture.make(repo);
    AppHarness harness(repo);
    App& app = harness.app();
    for (const auto& set_view : views()) {
      set_view(app.view);
      for (const Size size : kSizes) {
        app.apply({Action::Resize{size.width, size.height}});
        const FrameLayout live = app.layout();
        const AppSnapshot snapshot = app.snapshot();
        EXPECT_EQ(App::frame_layout(snapshot, size.width, size.height), live)
            << size.width << "x" << size.height << " route " << int(app.focused_route());
        // A frame of another size is laid out for its own size, as the record would be there.
        EXPECT_EQ(App::frame_layout(snapshot, 100, 20), split_pane_rects(100, 20, [&] {
                    App resized = app;
                    resized.view.terminal_height = 20;
                    return resized.layout_inputs();
                  }()));
      }
    }
  }
}

TEST(AppLayout, NaturalWidthAndHeaderLinesOfRealRepositories) {
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> make;
    std::uint16_t height;
    bool refreshing;
    std::uint16_t natural;  // of the Changes route
    std::uint16_t context_header_lines;
  } cases[] = {
      {"clean on main", clean_main, 24, false, 21, 3},
      {"one modified src/main.rs", modified_main_rs, 24, false, 19, 3},
      // " Changes · 0123456 ↻ " is 21 wide, wider than the clean tree's two 19-column lines.
      {"detached while refreshing", detached, 24, true, 23, 3},
      {"merge conflict", merge_conflict, 24, false, 0, 5},
      // "· M   " + icon + " " + a 35-column name: 43, and the borders.
      {"35 files at height 40", [](GitRepo& r) { changed_files(r, 35); }, 40, false, 45, 3},
      {"36 files at height 40", [](GitRepo& r) { changed_files(r, 36); }, 40, false, 46, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    c.make(repo);
    AppHarness harness(repo, 120, c.height);
    harness.app().repository_loading = c.refreshing;
    const LayoutInputs inputs = harness.app().layout_inputs();
    if (c.natural != 0) {
      EXPECT_EQ(inputs.natural_master_width, c.natural);
    }
    EXPECT_EQ(inputs.context_header_lines, c.context_header_lines);
  }
  GitRepo repo;
  clean_main(repo);
  const App fresh(repo.path(), {});
  EXPECT_EQ(fresh.layout_inputs().context_header_lines, 2);  // nothing loaded yet
}

// A refresh replaces the load: once the last snapshot taken before it is gone, the old context
// and the memo built from it are freed, however many keys moved the cursor in between.
TEST(RepositoryMemo, ARefreshFreesTheOldLoadOnceNoSnapshotHoldsIt) {
  GitRepo repo;
  repo.commit_file("src/a/one.rs", "1\n", "init");
  repo.sh("echo x >> src/a/one.rs && mkdir -p new && echo y > new/two.txt && echo z > top.txt");
  AppHarness harness(repo, 120, 40);
  App& app = harness.app();
  ASSERT_NE(app.repository.ready(), nullptr);
  const std::weak_ptr<const model::RepositoryContext> old_context =
      std::get<RepositoryContextState::Ready>(app.repository.value).context;
  const std::weak_ptr<const RepositoryMemo> old_memo = app.repository_memo;
  std::optional<AppSnapshot> held = app.snapshot();

  harness.apply({"Motion(down)", "Motion(down)", "Refresh", "!perform", "Motion(down)", "Motion(up)"});
  ASSERT_NE(app.repository.ready(), nullptr);
  EXPECT_NE(app.repository.ready(), old_context.lock().get());
  EXPECT_TRUE(app.repository_memo->built_from(app.repository, app.view.changes_pane.collapsed));
  EXPECT_FALSE(old_context.expired());  // the held snapshot still draws from it

  held.reset();
  // A diff request made before the refresh shares the status it was planned on until it is
  // answered, as a diff job holds it while it runs.
  EXPECT_FALSE(old_context.expired());
  while (!harness.pending().empty()) harness.apply({"!perform #1"});
  EXPECT_TRUE(old_context.expired());
  EXPECT_TRUE(old_memo.expired());
}

TEST(RepositoryMemo, BuiltOncePerContextAndCollapsedSetAndShared) {
  GitRepo repo;
  repo.commit_file("src/a/one.rs", "1\n", "init");
  repo.commit_file("src/b/two.rs", "2\n", "more");
  repo.sh("echo x >> src/a/one.rs && echo y >> src/b/two.rs && echo z > top.txt");
  AppHarness harness(repo, 120, 40);
  App& app = harness.app();
  auto first = app.repository_memo;
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(first->built_from(app.repository, app.view.changes_pane.collapsed));
  EXPECT_TRUE(std::ranges::equal(first->tree_rows, app.repository.ready()->tree_rows({})));

  // Actions that change neither input keep it, and every snapshot shares it.
  harness.apply({"SetStatus(\"x\")", "Hover(\"Fetch\")", "Resize(100, 30)", "Motion(down)"});
  EXPECT_EQ(app.repository_memo, first);
  std::optional<AppSnapshot> before = app.snapshot();
  EXPECT_EQ(before->repository_memo, first);

  // A collapsed folder gives a new memo with fewer rows; the snapshot keeps the old one.
  std::weak_ptr<const RepositoryMemo> old = first;
  app.view.changes_pane.collapsed.insert(git::RepoPath("src/a"));
  harness.apply({"SetStatus(\"y\")"});
  ASSERT_NE(app.repository_memo, first);
  EXPECT_EQ(app.repository_memo->tree_rows.size() + 1, first->tree_rows.size());
  EXPECT_EQ(app.snapshot().repository_memo, app.repository_memo);

  // A new context replaces it too, even with the same contents.
  const auto collapsed_memo = app.repository_memo;
  app.repository = {RepositoryContextState::Ready{test::load_ready_context(repo.path())}};
  harness.apply({"SetStatus(\"z\")"});
  EXPECT_NE(app.repository_memo, collapsed_memo);
  EXPECT_EQ(app.repository_memo->tree_rows, collapsed_memo->tree_rows);

  first.reset();
  EXPECT_FALSE(old.expired());
  before.reset();
  EXPECT_TRUE(old.expired());
}

TEST(RepositoryMemo, TheLayoutIsTheSameWithAndWithoutIt) {
  for (const auto& fixture : fixtures()) {
    SCOPED_TRACE(fixture.what);
    GitRepo repo;
    fixture.make(repo);
    AppHarness harness(repo, 120, 40);
    App& app = harness.app();
    for (const auto& set_view : views()) {
      set_view(app.view);
      const LayoutInputs with_memo = app.layout_inputs();
      App without = app;
      without.repository_memo.reset();  // measured afresh from the record
      EXPECT_EQ(without.layout_inputs(), with_memo) << int(app.focused_route());
      // A memo of other inputs is not used.
      without.repository_memo = build_repository_memo(RepositoryContextState{}, {});
      EXPECT_EQ(without.layout_inputs(), with_memo) << int(app.focused_route());
    }
  }
}

TEST(AppCommands, PaletteRowsAndFooterFromTheRecordAndItsSnapshot) {
  GitRepo repo;
  merge_conflict(repo);
  repo.sh("printf 'resolved\\n' > file && git add file");
  AppHarness harness(repo);
  App& app = harness.app();
  const Ids common = {3, 4, 33, 0, 1, 2, 36, 35};
  auto with_common = [&](Ids head) {
    head.insert(head.end(), common.begin(), common.end());
    return head;
  };
  EXPECT_EQ(ids(app.palette_entries(Pane::Changes, ContextTab::Branches)),
            with_common({25, 26, 27, 5, 6, 7, 8, 9, 10, 11}));
  // The merge allows continue and abort, listed only for the Context pane.
  EXPECT_EQ(ids(app.palette_entries(Pane::Context, ContextTab::Remotes)), with_common({25, 26, 27, 19, 20, 30, 31}));

  app.view.focused_pane = Pane::Context;
  app.view.context_pane.tab = ContextTab::Remotes;
  app.view.palette_pane = Pane::Context;
  AppSnapshot snapshot = app.snapshot();
  EXPECT_EQ(ids(footer_commands(snapshot)), (Ids{30, 31, 25, 26, 27, 19, 20}));
  EXPECT_EQ(ids(palette_commands(snapshot)), ids(app.palette_entries(Pane::Context, ContextTab::Remotes)));
  // The palette lists the pane it was opened for, whatever has the focus now.
  snapshot.view.palette_pane = Pane::History;
  EXPECT_EQ(ids(palette_commands(snapshot)), with_common({25, 26, 27, 5, 6, 13, 15, 16, 14}));

  // A pending trust puts Trust first in every pane.
  app.config.repository_config = config::RepositoryConfigUntrusted{repo.path(), repo.path() / ".ovix.toml", true};
  EXPECT_EQ(ids(app.palette_entries(Pane::Preview, ContextTab::Branches)).front(), 34);
  EXPECT_EQ(ids(palette_commands(app.snapshot())).front(), 34);
}

TEST(AppCommands, EachRowRunsTheActionOfItsColumn) {
  using A = Action;
  using P = PaletteCommand;
  struct Case {
    P id;
    Action action;
  } cases[] = {
      {P::ApplyStashRetain, {A::Pull{}}},
      {P::Pull, {A::Pull{}}},
      {P::PreviousHunk, {A::Hunk{Step::Previous}}},
      {P::NextHunk, {A::Hunk{Step::Next}}},
      {P::OpenRepository, {A::FocusPane{Pane::Context}}},
      {P::OpenHistory, {A::FocusPane{Pane::History}}},
      {P::PreviousCollection, {A::Context{ContextCommand::PreviousTab}}},
      {P::ApplyStash, {A::Context{ContextCommand::Apply}}},
      {P::Skip, {A::Operation{git::repository::OperationAction::Skip}}},
      {P::CredentialHandoff, {A::InteractiveCredentials{}}},
      {P::Quit, {A::Quit{}}},
  };
  for (const auto& c : cases) EXPECT_EQ(palette_row_action(c.id), c.action) << command_info(c.id).name;
  for (const auto& row : command_table()) {
    const Action action = palette_row_action(row.id);
    EXPECT_EQ(action.tag(), row.action.tag) << row.name;
    EXPECT_TRUE(action.is_user_input()) << row.name;
    EXPECT_EQ(parse_action(describe(action), {}), action) << row.name;
  }
}

TEST(AppContextRows, RowsAndSelectionOfTheCurrentTab) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git branch feature && git tag v1 && mkdir d && echo x > d/f.txt && echo y >> a.txt && "
          "git stash push -q --include-untracked -m work");
  AppHarness harness(repo);
  App& app = harness.app();
  ASSERT_EQ(app.stashes.size(), 1u);
  using C = ContextSelection;
  EXPECT_EQ(app.context_tab_rows(), (std::vector<C>{{C::Branch{"refs/heads/feature"}}, {C::Branch{"refs/heads/main"}}}));
  app.view.context_pane.tab = ContextTab::Tags;
  EXPECT_EQ(app.context_tab_rows(), (std::vector<C>{{C::Tag{"refs/tags/v1"}}}));

  const auto key = app.stashes[0].key;
  app.view.context_pane.tab = ContextTab::Stashes;
  EXPECT_EQ(app.context_tab_rows(), (std::vector<C>{{C::Stash{key}}}));
  app.view.context_pane.expanded_stashes.insert(key);
  const auto rows = app.context_tab_rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[0], (C{C::Stash{key}}));

  auto& pane = app.view.context_pane;
  pane.selected_stash.reset();
  EXPECT_EQ(App::selection_identity(pane), std::nullopt);
  pane.selected_branch = "refs/heads/feature";
  pane.selected_stash = key;
  EXPECT_EQ(App::selection_identity(pane), (C{C::Stash{key}}));
  pane.file_cursor = std::get<C::StashFile>(rows[1].value).row;
  EXPECT_EQ(App::selection_identity(pane), rows[1]);
  pane.tab = ContextTab::Branches;
  EXPECT_EQ(App::selection_identity(pane), (C{C::Branch{"refs/heads/feature"}}));
}

}  // namespace
}  // namespace ovix::app
