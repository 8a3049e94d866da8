// The repository refresh and the load results, driven through the real loads: each row runs its
// lines on a loaded record and compares the effects and fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app_script/action_text.hpp"
#include "support/app_harness.hpp"
#include "support/loaded_context.hpp"
#include "support/temp_dir.hpp"
#include "tasks/perform_load.hpp"

namespace ovix::test {
namespace {

using Lines = std::vector<std::string>;

std::string head_id(const GitRepo& repo) { return repo.git("rev-parse HEAD").substr(0, 40); }

void modified_b(GitRepo& repo) {
  repo.commit_file("b.txt", "b\n", "init");
  repo.sh("echo more >> b.txt");
}

TEST(UpdateLoads, RefreshOnANewRecordAndInstallingEachOutcome) {
  GitRepo repo;
  modified_b(repo);
  const std::string path = "\"" + repo.path().string() + "\"";
  const std::string id = head_id(repo);

  // A new record, as start-up makes it, before any load.
  app::App app = app_script::start_app(repo.path(), {}, 80, 24);
  app_script::ScriptRunner runner(app);
  auto refreshed = runner.run_line("Refresh");
  ASSERT_TRUE(refreshed.has_value());
  EXPECT_EQ(*refreshed, (Lines{"> Refresh", "#1 CancelDiff", "#2 DiscoverRepository(path=" + path + ", id=1)",
                               "#3 Redraw"}));
  EXPECT_TRUE(app.repository_loading);
  // The loads only: an accepted configuration load would raise the layout generation too.
  // On Changes neither the root nor HEAD asks for a list; the installed load asks for the preview,
  // then the lists and the configuration.
  auto loaded = std::optional(runner.perform_loads());
  ASSERT_GE(loaded->size(), 10u);
  EXPECT_EQ(Lines(loaded->begin(), loaded->begin() + 10),
            (Lines{"< RepositoryLocated(path=" + path + ", root=" + path + ", generation=1, id=1)", "(no effects)",
                   "< RepositoryDiscovered(path=" + path + ", root=" + path + ", head=branch:\"main\"@" + id +
                       ", generation=1, id=1)",
                   "(no effects)",
                   "< RepositoryLoaded(path=" + path + ", ready, generation=1, paths=1, id=1)", "#1 Redraw",
                   "#2 PrepareDiff(path=" + path + ", root=" + path +
                       ", target=worktree, paths=[\"b.txt\"], context=3, generation=1, layout=unified, scope=patch, "
                       "id=1)",
                   "#3 LoadHistoryPage(path=" + path + ", root=" + path + ", generation=1, id=1, offset=0, size=100)",
                   "#4 LoadRefs(path=" + path + ", root=" + path + ", generation=1, id=1)",
                   "#5 LoadRemotes(path=" + path + ", root=" + path + ", head=branch:\"main\"@" + id +
                       ", generation=1, id=2)"}));
  EXPECT_EQ(loaded->at(10), "#6 LoadConfig(path=" + path + ", id=1)");
  EXPECT_FALSE(app.repository_loading);
  EXPECT_EQ(app.view.layout_generation, 1u);
  EXPECT_EQ(app.view.changes_pane.cursor, (model::path_tree::TreeRow{model::path_tree::RowKind::File, "b.txt"}));
  EXPECT_EQ(app.view.history_pane.selected_commit, id);
  ASSERT_NE(app.view.history_pane.details, nullptr);  // the details followed the first page
}

TEST(UpdateLoads, TheOutcomeDecidesTheFollowUps) {
  struct Case {
    const char* what;
    std::function<void(GitRepo&)> make;
    std::string init;  // arguments of git init
    Lines effects;     // the names of the effects of the installed load
  } cases[] = {
      {"staged only", [](GitRepo& r) { r.commit_file("a", "a\n", "i"); r.sh("echo b > b && git add b"); }, "",
       {"Redraw", "PrepareDiff", "LoadHistoryPage", "LoadRefs", "LoadRemotes", "LoadConfig"}},
      {"clean", [](GitRepo& r) { r.commit_file("a", "a\n", "i"); }, "",
       {"Redraw", "CancelDiff", "LoadHistoryPage", "LoadRefs", "LoadRemotes", "LoadConfig"}},
      {"bare", nullptr, "--bare", {"Redraw", "CancelDiff", "LoadConfig"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo(c.init);
    if (c.make) c.make(repo);
    app::App app = app_script::start_app(repo.path(), {}, 80, 24);
    app_script::ScriptRunner runner(app);
    ASSERT_TRUE(runner.run_line("Refresh").has_value());
    // The effects of the discovery's answers, up to the first answer of a later load.
    auto loaded = runner.run_line("!perform");
    ASSERT_TRUE(loaded.has_value());
    Lines names;
    for (const auto& line : *loaded) {
      if (line.starts_with("< RepositoryLocated") || line.starts_with("< RepositoryDiscovered") ||
          line.starts_with("< RepositoryLoaded") || line == "(no effects)") {
        continue;
      }
      if (line.starts_with("< ")) break;
      const auto start = line.find(' ') + 1;
      names.push_back(line.substr(start, line.find('(', start) - start));
    }
    EXPECT_EQ(names, c.effects);
    if (c.init == "--bare") {
      EXPECT_NE((*loaded)[3].find("LoadConfig(path=\"" + repo.path().string()), std::string::npos) << (*loaded)[3];
    }
  }
  // A staged-only file asks for the index side.
  GitRepo staged;
  staged.commit_file("a", "a\n", "i");
  staged.sh("echo b > b && git add b");
  AppHarness harness(staged);
  EXPECT_EQ(harness.app().preview_request()->request.target.kind(), git::diff::DiffTarget::Kind::Index);

  // Not a repository: the state changes, nothing is loaded.
  TempDir plain;
  app::App app = app_script::start_app(plain.path(), {}, 80, 24);
  app_script::ScriptRunner runner(app);
  ASSERT_TRUE(runner.run_line("Refresh").has_value());
  auto loaded = runner.run_line("!perform");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(Lines(loaded->begin() + 1, loaded->end()), (Lines{"#1 Redraw", "#2 CancelDiff"}));
}

// The effects of one applied action, as `describe` writes them.
Lines described(const app::Effects& effects) {
  Lines out;
  for (const auto& e : effects) out.push_back(app::describe(e));
  return out;
}

// The first effect of `effects` whose line starts with `name`.
const app::Effect& effect_named(const app::Effects& effects, std::string_view name) {
  const auto found = std::ranges::find_if(effects, [&](const app::Effect& e) { return app::describe(e).starts_with(name); });
  EXPECT_NE(found, effects.end()) << name;
  return *found;
}

// The one answer of a performed list load.
app::Action answer_of(const app::Effect& effect) { return std::move(tasks::perform_load(effect, {})->front()); }

// While a load reads its status, only the lists of the route on screen are read beside it: the
// others wait for the load, so that their Git reads do not slow the status down.
TEST(UpdateLoads, TheListsOnScreenStartFromTheRootAndTheOthersAfterTheStatus) {
  GitRepo repo;
  modified_b(repo);
  const std::string path = "\"" + repo.path().string() + "\"";
  const std::string id = head_id(repo);
  const std::string page_request =
      "LoadHistoryPage(path=" + path + ", root=" + path + ", generation=1, id=1, offset=0, size=100)";
  const std::string refs_request = "LoadRefs(path=" + path + ", root=" + path + ", generation=1, id=1)";
  const std::string remotes_request =
      "LoadRemotes(path=" + path + ", root=" + path + ", head=branch:\"main\"@" + id + ", generation=1, id=2)";
  app::App app = app_script::start_app(repo.path(), {}, 80, 24);
  app.apply({app::Action::Refresh{}});
  // The discovery job's three answers, held apart as the job sends them.
  auto answers = *tasks::perform_load({app::Effect::DiscoverRepository{repo.path(), app.repository_request_id}}, {});
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(app::describe(answers[0]), "RepositoryLocated(path=" + path + ", root=" + path + ", generation=1, id=1)");
  EXPECT_EQ(app::describe(answers[1]), "RepositoryDiscovered(path=" + path + ", root=" + path +
                                           ", head=branch:\"main\"@" + id + ", generation=1, id=1)");

  // The root of an older request asks for nothing.
  auto older = answers[0];
  std::get<app::Action::RepositoryLocated>(older.value).request_id = app.repository_request_id - 1;
  EXPECT_TRUE(app.apply(std::move(older)).empty());
  ASSERT_NE(app.discovered, std::nullopt);
  EXPECT_FALSE(app.discovered->located);

  // On Changes the root asks for no list.
  ASSERT_EQ(app.focused_route(), app::Route::Changes);
  EXPECT_EQ(described(app.apply(answers[0])), Lines{});
  ASSERT_NE(app.discovered, std::nullopt);
  EXPECT_TRUE(app.discovered->located);
  EXPECT_FALSE(app.view.history_pane.page_loading);
  EXPECT_FALSE(app.view.context_pane.refs_loading);

  // Moving to History asks for the first page at once; it shows while the status is still read.
  const auto to_history = app.apply({app::Action::FocusPane{app::Pane::History}});
  EXPECT_EQ(described(to_history), (Lines{"Redraw", page_request}));
  EXPECT_TRUE(app.view.history_pane.page_loading);
  const auto page = app.apply(answer_of(effect_named(to_history, "LoadHistoryPage")));
  EXPECT_EQ(app.repository.ready(), nullptr);
  EXPECT_TRUE(app.repository_loading);
  ASSERT_EQ(app.history.entries->size(), 1u);
  EXPECT_EQ(app.view.history_pane.selected_commit, id);
  EXPECT_FALSE(app.view.history_pane.page_loading);
  EXPECT_EQ(described(page), (Lines{"Redraw", "LoadCommitDetails(path=" + path + ", root=" + path + ", commit=\"" +
                                                  id + "\", generation=1, id=1)"}));
  // Back and forth asks for it no more.
  EXPECT_EQ(described(app.apply({app::Action::FocusPane{app::Pane::Changes}})), Lines{"Redraw"});
  EXPECT_EQ(effect_names(described(app.apply({app::Action::FocusPane{app::Pane::History}}))), Lines{"Redraw"});

  // A Context tab asks for the refs; its remotes wait for HEAD, which asks for them and keeps what
  // was shown.
  const auto to_context = app.apply({app::Action::FocusPane{app::Pane::Context}});
  EXPECT_EQ(described(to_context), (Lines{"Redraw", refs_request}));
  app.apply(answer_of(effect_named(to_context, "LoadRefs")));
  ASSERT_EQ(app.branches.size(), 1u);
  EXPECT_TRUE(app.view.context_pane.remotes_loading);
  const auto found = app.apply(answers[1]);
  EXPECT_EQ(described(found), Lines{remotes_request});
  EXPECT_EQ(app.history.entries->size(), 1u);
  EXPECT_EQ(app.branches.size(), 1u);

  // The load keeps what was asked for and asks for none of it again.
  const auto loaded = app.apply(std::move(answers[2]));
  EXPECT_EQ(effect_names(described(loaded)), (Lines{"Redraw", "PrepareDiff", "LoadConfig"}));
  ASSERT_NE(app.repository.ready(), nullptr);
  EXPECT_EQ(app.discovered, std::nullopt);
  EXPECT_EQ(app.history.entries->size(), 1u);
  EXPECT_EQ(app.branches.size(), 1u);
  EXPECT_TRUE(app.view.history_pane.details_loading);
  EXPECT_TRUE(app.view.context_pane.remotes_loading);
  const auto remotes = app.apply(answer_of(effect_named(found, "LoadRemotes")));
  EXPECT_EQ(described(remotes), Lines{"Redraw"});
  EXPECT_FALSE(app.view.context_pane.remotes_loading);

  // Seen from Changes, the lists wait for the load, which then asks for each of them.
  app.apply({app::Action::FocusPane{app::Pane::Changes}});
  app.apply({app::Action::Refresh{}});
  auto again = *tasks::perform_load({app::Effect::DiscoverRepository{repo.path(), app.repository_request_id}}, {});
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(effect_names(described(app.apply(std::move(again[0])))), Lines{});
  EXPECT_TRUE(app.apply(std::move(again[1])).empty());
  EXPECT_EQ(effect_names(described(app.apply(std::move(again[2])))),
            (Lines{"Redraw", "PrepareDiff", "LoadHistoryPage", "LoadRefs", "LoadRemotes", "LoadConfig"}));

  // An open palette lets the root through like the other load results; on a Context tab it asks
  // for the refs.
  app.apply({app::Action::FocusPane{app::Pane::Context}});
  app.apply({app::Action::Refresh{}});
  app.apply({app::Action::TogglePalette{}});
  ASSERT_TRUE(app.view.palette_open);
  auto palette = *tasks::perform_load({app::Effect::DiscoverRepository{repo.path(), app.repository_request_id}}, {});
  EXPECT_EQ(effect_names(described(app.apply(std::move(palette[0])))), (Lines{"Redraw", "LoadRefs"}));
}

// On History the first page is asked for with the load, from the path as given, before the root
// is known: a log page reads the same from any folder of the working tree, so it runs beside the
// root lookup and the status rather than after them. Its answer is taken before the root comes and
// the root asks for it no more. A Context tab's lists wait for the root: the stashes' paths can
// depend on the folder Git runs in.
TEST(UpdateLoads, TheFirstHistoryPageIsAskedForWithTheLoad) {
  GitRepo repo;
  modified_b(repo);
  repo.sh("mkdir sub && echo x > sub/x && git add sub && git commit -qm sub");
  const auto given = repo.path() / "sub";
  const std::string path = "\"" + given.string() + "\"";
  app::App app = app_script::start_app(given, {}, 80, 24);
  app.apply({app::Action::FocusPane{app::Pane::History}});
  const auto refreshed = app.apply({app::Action::Refresh{}});
  EXPECT_EQ(effect_names(described(refreshed)),
            (Lines{"CancelDiff", "DiscoverRepository", "Redraw", "LoadHistoryPage"}));
  EXPECT_EQ(app::describe(effect_named(refreshed, "LoadHistoryPage")),
            "LoadHistoryPage(path=" + path + ", root=" + path + ", generation=1, id=1, offset=0, size=100)");
  EXPECT_TRUE(app.view.history_pane.page_loading);

  // The page answers before the root: it is shown.
  auto answers = *tasks::perform_load({app::Effect::DiscoverRepository{given, app.repository_request_id}}, {});
  ASSERT_EQ(answers.size(), 3u);
  app.apply(answer_of(effect_named(refreshed, "LoadHistoryPage")));
  EXPECT_FALSE(app.view.history_pane.page_loading);
  ASSERT_EQ(app.history.entries->size(), 2u);
  EXPECT_EQ(app.view.history_pane.page_failure, std::nullopt);

  // The root asks for no page again; a Context tab's lists go from the root.
  EXPECT_EQ(described(app.apply(answers[0])), Lines{});
  EXPECT_EQ(app.discovered->root, repo.path());
  EXPECT_EQ(effect_names(described(app.apply({app::Action::FocusPane{app::Pane::Context}}))),
            (Lines{"Redraw", "LoadRefs"}));
  app.apply(std::move(answers[1]));
  const auto loaded = app.apply(std::move(answers[2]));
  EXPECT_EQ(std::ranges::count(effect_names(described(loaded)), "LoadHistoryPage"), 0);
  EXPECT_EQ(app.history.entries->size(), 2u);

  // Before the root, a Context tab asks for nothing.
  EXPECT_EQ(effect_names(described(app.apply({app::Action::Refresh{}}))),
            (Lines{"CancelDiff", "DiscoverRepository", "Redraw"}));
}

// The load job lays out the Changes tree for the folders collapsed when the refresh was asked
// for (those the new status still has); the record takes that layout as it is unless the user
// changed the collapsed folders while the load ran.
TEST(UpdateLoads, TheLoadJobLaysOutTheTreeForTheFoldersCollapsedAtTheRequest) {
  GitRepo repo;
  repo.commit_file("README.md", "hello\n", "init");
  repo.sh("mkdir a b && echo x > a/x.txt && echo y > b/y.txt");
  const git::PathSet a{git::RepoPath("a")};
  const git::PathSet a_b{git::RepoPath("a"), git::RepoPath("b")};
  const git::PathSet a_gone{git::RepoPath("a"), git::RepoPath("gone")};
  struct Case {
    const char* name;
    git::PathSet at_request, meanwhile;
    bool job_layout_taken;
    git::PathSet after;
    std::vector<std::string> rows;
  } cases[] = {
      {"unchanged", a, a, true, a, {"a", "b", "b/y.txt"}},
      {"a collapsed folder the load no longer has", a_gone, a_gone, true, a, {"a", "b", "b/y.txt"}},
      {"collapsed while the load ran", a, a_b, false, a_b, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app::App app = app_script::start_app(repo.path(), {}, 80, 24);
    app.view.changes_pane.collapsed = c.at_request;
    const auto refreshed = app.apply(app::Action{app::Action::Refresh{}});
    const auto& request = effect_named(refreshed, "DiscoverRepository");
    EXPECT_EQ(std::get<app::Effect::DiscoverRepository>(request.value).collapsed, c.at_request);
    app.view.changes_pane.collapsed = c.meanwhile;
    app.refresh_memo();
    auto answers = *tasks::perform_load(request, {});
    ASSERT_EQ(answers.size(), 3u);
    const auto job_layout = std::get<app::Action::RepositoryLoaded>(answers[2].value).memo;
    ASSERT_NE(job_layout, nullptr);
    for (auto& answer : answers) app.apply(std::move(answer));
    EXPECT_EQ(app.repository_memo == job_layout, c.job_layout_taken);
    EXPECT_EQ(app.view.changes_pane.collapsed, c.after);
    ASSERT_TRUE(app.repository_memo->built_from(app.repository, c.after));
    std::vector<std::string> rows;
    for (const auto& row : app.repository_memo->tree_rows) rows.push_back(std::string(row.path.native()));
    EXPECT_EQ(rows, c.rows);
  }
}

TEST(UpdateLoads, ListsOfAnOlderOrAFailedLoadAreDropped) {
  GitRepo repo;
  modified_b(repo);
  AppHarness harness(repo);
  app::App& app = harness.app();
  using A = app::Action;
  const auto old_generation = app.repository.ready()->generation;
  const std::string id = head_id(repo);
  const git::repository::HeadState head{git::repository::HeadState::Branch{"main", id}};

  // A refresh on History: discovery answers while the installed context is the older one.
  app.apply({A::FocusPane{app::Pane::History}});
  app.apply({A::Refresh{}});
  const model::DiscoveryGeneration generation{app.repository_request_id};
  EXPECT_TRUE(app.apply({A::RepositoryDiscovered{app.worktree_path, app.worktree_path, head, generation,
                                                 app.repository_request_id - 1}})
                  .empty())
      << "what an older discovery found";
  const auto found =
      app.apply({A::RepositoryDiscovered{app.worktree_path, app.worktree_path, head, generation, app.repository_request_id}});
  const auto& page_request = std::get<app::Effect::LoadHistoryPage>(effect_named(found, "LoadHistoryPage").value);
  EXPECT_EQ(page_request.context_generation, generation);

  // A page carrying the newest id but the installed context's generation is not this load's.
  auto stale = answer_of(effect_named(found, "LoadHistoryPage"));
  std::get<A::HistoryPageLoaded>(stale.value).context_generation = old_generation;
  EXPECT_TRUE(app.apply(std::move(stale)).empty());
  EXPECT_TRUE(app.view.history_pane.page_loading);
  // This load's page is taken before its status is.
  EXPECT_FALSE(app.apply(answer_of(effect_named(found, "LoadHistoryPage"))).empty());
  EXPECT_FALSE(app.view.history_pane.page_loading);
  EXPECT_EQ(app.repository.ready()->generation, old_generation);
  // A Context tab asks for its lists.
  const auto lists = app.apply({A::FocusPane{app::Pane::Context}});

  // The load fails: its lists are gone, and its late answers change nothing.
  const auto failure = git::LoadFailure{"status broke", std::nullopt, git::LoadFailureKind::Command};
  app.apply({A::RepositoryLoaded{app.worktree_path, std::unexpected(failure), app.repository_request_id}});
  EXPECT_EQ(app.repository.ready(), nullptr);
  EXPECT_TRUE(app.history.entries->empty());
  EXPECT_FALSE(app.view.context_pane.refs_loading || app.view.context_pane.remotes_loading);
  EXPECT_TRUE(app.apply(answer_of(effect_named(lists, "LoadRefs"))).empty());
  EXPECT_TRUE(app.apply(answer_of(effect_named(lists, "LoadRemotes"))).empty());
  EXPECT_TRUE(app.branches.empty());
}

TEST(UpdateLoads, StaleResultsChangeNothing) {
  const std::vector<UpdateCase> cases = {
      {"an older repository load after a newer one",
       modified_b,
       {"Refresh", "Refresh", "!answer #2 failed Io \"old\""},
       {"CancelDiff", "DiscoverRepository(path=\"$\", id=2)", "Redraw", "CancelDiff",
        "DiscoverRepository(path=\"$\", id=3)", "Redraw", "< RepositoryLoaded(path=\"$\", failure=\"old\", id=2)"},
       {"repository=ready(paths=1, head=branch(\"main\"))", "repository_loading=true"}},
  };
  for (auto c : cases) {
    GitRepo repo;
    c.fixture(repo);
    for (auto& e : c.effects) {
      for (std::size_t at; (at = e.find('$')) != std::string::npos;) e.replace(at, 1, repo.path().string());
    }
    AppHarness harness(repo);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(harness.apply(c.actions), c.effects);
    std::vector<std::string> names;
    for (const auto& field : c.fields) names.push_back(field.substr(0, field.find('=')));
    EXPECT_EQ(harness.fields(names), c.fields);
  }
}

TEST(UpdateLoads, ARemoteListAnsweringAfterARefreshChangesNothing) {
  GitRepo repo;
  modified_b(repo);
  AppHarness harness(repo);
  // Pending after the preload: the preview; the refresh adds its discovery, whose installed load
  // asks for the remotes again.
  harness.apply({"Refresh", "!perform #2"});
  const auto pending = harness.pending();
  const auto remotes = std::ranges::find_if(pending, [](const std::string& e) { return e.starts_with("LoadRemotes("); });
  ASSERT_NE(remotes, pending.end());
  const std::string number = "#" + std::to_string(remotes - pending.begin() + 1);
  harness.apply({"Refresh"});
  EXPECT_EQ(harness.apply({"!answer " + number + " failed Command \"late\""}),
            (std::vector<std::string>{"< RemotesLoaded(path=\"" + repo.path().string() +
                                      "\", failure=\"late\", generation=2, id=4)"}));
  EXPECT_EQ(harness.fields({"view.context_pane.remotes_failure", "view.context_pane.remotes_loading"}),
            (std::vector<std::string>{"view.context_pane.remotes_failure=none",
                                      "view.context_pane.remotes_loading=true"}));
}

TEST(UpdateLoads, AReloadFindsTheSelectionsAgain) {
  struct Case {
    const char* what;
    std::string before;  // run before the reload, with the cursor placed on `cursor`
    std::string cursor;
    std::string change;  // what the repository goes through
    std::string expected;
  } cases[] = {
      {"a renamed cursor file follows the rename", "echo x >> b.txt", "b.txt", "git add b.txt && git mv b.txt c.txt",
       "view.changes_pane.cursor=file(\"c.txt\")"},
      {"a cursor file that became clean gives its row to the next", "echo x >> a.txt && echo y >> b.txt", "a.txt",
       "git checkout -q a.txt", "view.changes_pane.cursor=file(\"b.txt\")"},
      {"the last row clamps", "echo x >> a.txt && echo y >> b.txt", "b.txt", "git checkout -q b.txt",
       "view.changes_pane.cursor=file(\"a.txt\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GitRepo repo;
    repo.commit_file("a.txt", "a\n", "init");
    repo.commit_file("b.txt", "b\n", "second");
    repo.sh(c.before);
    AppHarness harness(repo);
    harness.app().view.changes_pane.cursor = model::path_tree::TreeRow{model::path_tree::RowKind::File, c.cursor};
    repo.sh(c.change);
    harness.apply({"Refresh", "!perform"});
    EXPECT_EQ(harness.fields({"view.changes_pane.cursor"}), Lines{c.expected});
  }

  // A vanished visual anchor ends the range; vanished collapsed folders are forgotten.
  GitRepo repo;
  repo.commit_file("d/a.txt", "a\n", "init");
  repo.commit_file("e/b.txt", "b\n", "second");
  repo.sh("echo x >> d/a.txt && echo y >> e/b.txt");
  AppHarness harness(repo);
  auto& changes = harness.app().view.changes_pane;
  changes.selection.visual = true;
  changes.selection.anchor = model::path_tree::TreeRow{model::path_tree::RowKind::File, "d/a.txt"};
  changes.selection.selected.insert(*changes.selection.anchor);
  changes.collapsed.insert(git::RepoPath("d"));
  changes.collapsed.insert(git::RepoPath("e"));
  repo.sh("git checkout -q d/a.txt");
  harness.apply({"Refresh", "!perform"});
  EXPECT_EQ(harness.fields({"view.changes_pane.selection", "view.changes_pane.collapsed"}),
            (Lines{"view.changes_pane.selection.anchor=none", "view.changes_pane.selection.selected=[]",
                   "view.changes_pane.selection.visual=false", "view.changes_pane.collapsed=[\"e\"]"}));
}

TEST(UpdateLoads, ListResults) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git branch topic && git checkout -q -b work");
  AppHarness harness(repo);
  app::App& app = harness.app();
  EXPECT_EQ(app.view.context_pane.selected_branch, "refs/heads/work");

  // Refs without the selected branch select the HEAD branch again.
  app.view.context_pane.selected_branch = "refs/heads/gone";
  app.view.focused_pane = app::Pane::Context;
  harness.apply({"Refresh", "!perform"});
  EXPECT_EQ(app.view.context_pane.selected_branch, "refs/heads/work");

  // The two halves of one refs load, in either order, one failing: each keeps its own outcome.
  using A = app::Action;
  const auto generation = app.repository.ready()->generation;
  const auto failure = git::LoadFailure{"stash list broke", std::nullopt, git::LoadFailureKind::Command};
  git::RefLists one_branch;
  one_branch.branches.push_back(app.branches.front());
  app.view.context_pane.refs_loading = app.view.context_pane.stashes_loading = true;
  EXPECT_EQ(app.apply({A::RefsLoaded{app::RefsHalf::Stashes, std::unexpected(failure), app.worktree_path, generation,
                                     app.refs_request_id}}).size(),
            1u);
  EXPECT_EQ(app.apply({A::RefsLoaded{app::RefsHalf::BranchesAndTags, A::RefsLoaded::Lists{one_branch},
                                     app.worktree_path, generation, app.refs_request_id}}).size(),
            1u);
  EXPECT_EQ(harness.fields({"view.context_pane.refs_failure", "view.context_pane.stashes_failure", "branches",
                            "view.context_pane.refs_loading", "view.context_pane.stashes_loading"}),
            (Lines{"view.context_pane.refs_failure=none", "view.context_pane.stashes_failure=\"stash list broke\"",
                   "branches=[\"" + one_branch.branches[0].name + "\"]", "view.context_pane.refs_loading=false",
                   "view.context_pane.stashes_loading=false"}));

  // Any list result of an older generation changes nothing.
  const model::DiscoveryGeneration older{generation.value() - 1};
  EXPECT_TRUE(app.apply({A::RefsLoaded{app::RefsHalf::Stashes, std::unexpected(failure), app.worktree_path, older,
                                       app.refs_request_id}}).empty());
  EXPECT_TRUE(app.apply({A::RemotesLoaded{app.worktree_path, std::unexpected(failure), older,
                                          app.remotes_request_id}}).empty());

  // A failed remote load empties the list, closes both pickers and keeps the failure.
  app.remotes.remotes.edit().push_back({"origin", "origin", {}, {}, {}});
  app.view.remote_picker = app::RemotePicker{};
  app.view.push_picker = app::PushDestinationPicker{};
  EXPECT_EQ(app.apply({A::RemotesLoaded{app.worktree_path, std::unexpected(failure), generation,
                                        app.remotes_request_id}}).size(),
            1u);
  EXPECT_TRUE(app.remotes.remotes.empty());
  EXPECT_FALSE(app.view.remote_picker || app.view.push_picker);
  EXPECT_EQ(app.view.context_pane.remotes_failure, failure);

  // Details for a commit the selection has left are dropped, even with the newest id.
  const std::string selected = *app.view.history_pane.selected_commit;
  app.view.history_pane.selected_commit = std::string(40, 'f');
  EXPECT_TRUE(app.apply({A::CommitDetailsLoaded{app.worktree_path, selected, git::history::CommitDetails{}, generation,
                                                app.details_request_id}}).empty());
}

// A commit's files answering after the expansion moved on are dropped, even carrying the newest
// request id: collapsing asks for nothing new, so only the expansion check can refuse them.
TEST(UpdateLoads, CommitFilesForAnExpansionThatMovedAreDropped) {
  GitRepo repo;
  repo.commit_file("a.txt", "a\n", "first");
  repo.commit_file("b.txt", "b\n", "second");
  const std::string head = head_id(repo);
  const std::string first = repo.git("rev-parse HEAD~1").substr(0, 40);
  AppHarness harness(repo);
  app::App& app = harness.app();
  const auto toggle = [](const std::string& id) { return "ToggleCommitFiles(\"" + id + "\")"; };
  // The lines a performed files result printed: its own, then its effects.
  const auto files_answer = [](const Lines& out) {
    const auto start = std::ranges::find_if(out, [](const std::string& l) { return l.starts_with("< CommitFilesLoaded("); });
    const auto end = std::find_if(start == out.end() ? out.end() : start + 1, out.end(),
                                  [](const std::string& l) { return l.starts_with("< "); });
    return Lines(start, end);
  };

  harness.apply({toggle(head), toggle(head)});
  ASSERT_EQ(app.view.history_pane.expanded_commit, std::nullopt);
  const Lines late = files_answer(harness.apply({"!perform"}));
  ASSERT_EQ(late.size(), 1u) << "a dropped result has no effects: " << testing::PrintToString(late);
  EXPECT_EQ(app.commit_files, nullptr);
  EXPECT_EQ(app.view.history_pane.expanded_commit, std::nullopt);

  // Expanded elsewhere meanwhile: the newest answer for the commit that was expanded is dropped.
  harness.apply({toggle(head)});
  app.view.history_pane.expanded_commit = first;
  const Lines moved = files_answer(harness.apply({"!perform"}));
  ASSERT_EQ(moved.size(), 1u) << testing::PrintToString(moved);
  EXPECT_EQ(app.commit_files, nullptr);
  EXPECT_TRUE(app.view.history_pane.files_loading) << "the dropped answer is not the expanded commit's";

  // An answer for the expansion as it stands is taken.
  app.view.history_pane.expanded_commit.reset();
  const Lines taken = files_answer(harness.apply({toggle(first), "!perform"}));
  EXPECT_EQ(taken.size(), 2u) << testing::PrintToString(taken);
  ASSERT_NE(app.commit_files, nullptr);
  EXPECT_EQ(app.view.history_pane.expanded_commit, first);
}

TEST(UpdateLoads, PagingNearTheEndOfTheLoadedHistory) {
  GitRepo repo;
  repo.sh("for i in $(seq 1 250); do git commit -q --allow-empty -m c$i; done");
  AppHarness harness(repo, 80, 24);
  app::App& app = harness.app();
  ASSERT_EQ(app.history.entries->size(), 100u);
  // History focused at 80x24 shows 19 rows. With the selection on the first commit, the next
  // page is due once the view's bottom comes within ten rows of the 100th: 19 + 71 + 10 = 100.
  harness.apply({"FocusPane(history)"});
  EXPECT_EQ(harness.apply({"ScrollTo(history, vertical, 70)"}), Lines{"Redraw"});
  const Lines asked = harness.apply({"ScrollTo(history, vertical, 71)"});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("LoadHistoryPage("), std::string::npos);
  EXPECT_NE(asked[1].find("offset=100, size=100"), std::string::npos);
  EXPECT_EQ(harness.apply({"Wheel(history, vertical, 3)"}), Lines{"Redraw"});  // a page is loading
  harness.apply({"!perform"});
  EXPECT_EQ(app.history.entries->size(), 200u);
  app.history.has_more = false;
  app.view.history_pane.selected_commit = app.history.entries->back()->commit->id;
  EXPECT_EQ(harness.apply({"Wheel(history, vertical, 3)"}), Lines{"Redraw"});  // no more history
}

// 150 items loaded, 20 History rows, the selection on item 105: at offset 100 enough rows remain
// beyond the viewport (20 + 100 + 10 < 150); at offset 121 (151) the next page is asked for.
TEST(UpdateLoads, PrefetchWaitsUntilTheViewportNearsTheEnd) {
  GitRepo repo;
  repo.sh("for i in $(seq 1 150); do git commit -q --allow-empty -m c$i; done");
  AppHarness harness(repo, 80, 25);
  app::App& app = harness.app();
  harness.apply({"FocusPane(history)", "ScrollTo(history, vertical, 90)", "!perform"});
  ASSERT_EQ(app.history.entries->size(), 150u);
  ASSERT_EQ(app.layout().history_visible_rows, 20u);
  ASSERT_FALSE(app.view.history_pane.page_loading);
  // As though Git had more to give than the loaded pages.
  app.history.has_more = true;
  app.view.history_pane.selected_commit = (*app.history.entries)[105]->commit->id;

  const auto prefetch_at = [&](std::uint16_t offset) {
    app.view.scroll_offsets[app::Pane::History].vertical = offset;
    app::Effects effects;
    app.restore_history_selection(effects);
    Lines out;
    for (const auto& e : effects) out.push_back(app::describe(e));
    return out;
  };
  EXPECT_EQ(prefetch_at(100), Lines{});
  const Lines asked = prefetch_at(121);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("LoadHistoryPage("), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("offset=150, size=100"), std::string::npos) << asked[0];
  // A page is loading now: no second request.
  EXPECT_EQ(prefetch_at(130), Lines{});
}

}  // namespace
}  // namespace ovix::test
