// The natural master width of each route, and the Context pane's header lines and rows, measured
// on real repositories.
#include "app/natural_width.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/context_summary.hpp"
#include "app/file_tree_memo.hpp"
#include "git/history/history_page.hpp"
#include "git/refs.hpp"
#include "model/path_tree/build_rows.hpp"
#include "platform/cancel_token.hpp"
#include "support/git_repo.hpp"
#include "support/loaded_context.hpp"

namespace ovix::app {
namespace {

using model::path_tree::RowKind;
using model::path_tree::TreeRow;
using S = RepositoryContextState;

const git::GitSettings kSettings{"git", std::chrono::seconds(30), 16777216, 65536};

// The Changes width of a loaded repository, with every folder open.
struct ChangesFixture {
  S state;
  std::vector<TreeRow> rows;
  git::PathSet collapsed;

  explicit ChangesFixture(std::shared_ptr<const model::RepositoryContext> context) : state{S::Ready{context}} {
    if (context) rows = context->tree_rows(collapsed);
  }
  std::uint16_t width(std::uint16_t height = 24, bool refreshing = false, SearchLineState search = {}) const {
    NaturalWidthInputs in;
    in.route = Route::Changes;
    in.terminal_height = height;
    in.refresh_running = refreshing;
    in.repository = &state;
    in.changes.tree_rows = rows;
    in.changes.collapsed = &collapsed;
    in.changes.search = search;
    return natural_master_width(in);
  }
};

TEST(NaturalWidth, ChangesOfRealRepositories) {
  test::GitRepo clean;
  clean.commit_file("a.txt", "a\n", "init");
  // " Changes · main ", "Working tree clean." and "Press r to refresh." are 16, 19 and 19 wide.
  EXPECT_EQ(ChangesFixture(test::load_ready_context(clean.path())).width(), 21);

  test::GitRepo modified;
  modified.commit_file("src/main.rs", "fn main() {}\n", "init");
  modified.sh("echo '// more' >> src/main.rs");
  // The file row "· M     main.rs" with its icon: 17 columns.
  EXPECT_EQ(ChangesFixture(test::load_ready_context(modified.path())).width(), 19);

  // A detached HEAD shows seven characters of its id; the refresh mark adds two columns.
  test::GitRepo detached;
  detached.commit_file("a.txt", "a\n", "init");
  detached.sh("git checkout -q --detach");
  ChangesFixture d(test::load_ready_context(detached.path()));
  // " Changes · 0123456 ↻ " is 21 columns.
  EXPECT_EQ(d.width(24, true), 21 + 2);
  EXPECT_EQ(ChangesFixture(test::load_ready_context(clean.path())).width(24, true), 21);
}

TEST(NaturalWidth, ChangesScrollbarColumnOnlyWhenRowsOverflow) {
  // At height 40 the pane has 40 - 5 = 35 list rows; a search line takes one of them.
  auto make = [](int files) {
    auto repo = std::make_unique<test::GitRepo>();
    repo->sh("for i in $(seq 10 $((9 + " + std::to_string(files) +
             "))); do echo x > file-with-a-rather-long-name-$i.txt; done; git add . && git commit -qm init && "
             "for f in *.txt; do echo y >> $f; done");
    return repo;
  };
  auto thirty_five = make(35);
  auto thirty_six = make(36);
  ChangesFixture fits(test::load_ready_context(thirty_five->path()));
  ChangesFixture overflows(test::load_ready_context(thirty_six->path()));
  ASSERT_EQ(fits.rows.size(), 35u);
  // "· M   " + icon + " " + the 35-column name.
  const std::uint16_t row = 6 + 1 + 1 + 35;
  EXPECT_EQ(fits.width(40), row + 2);
  EXPECT_EQ(overflows.width(40), row + 1 + 2);
  EXPECT_EQ(fits.width(40, false, SearchLineState{"", std::nullopt, 0, true}), row + 1 + 2);
}

TEST(NaturalWidth, StatesWithoutATreeAndTheSearchLine) {
  struct Case {
    const char* what;
    S state;
    std::uint16_t width;
  } cases[] = {
      {"discovering", S{S::Discovering{}}, 23 + 2},
      {"not a repository", S{S::NotRepository{}}, 28 + 2},
      {"bare", S{S::Bare{"../some/bare-repository.git", {git::repository::HeadState::Unborn{"main"}}}}, 27 + 2},
      {"unavailable", S{S::Unavailable{{"first line\na much longer second line of the message", {}, {}}}}, 40 + 2},
  };
  for (const auto& c : cases) {
    NaturalWidthInputs in;
    in.terminal_height = 24;
    in.repository = &c.state;
    EXPECT_EQ(natural_master_width(in), c.width) << c.what;
  }
  NaturalWidthInputs in;
  in.repository = &cases[0].state;
  in.changes.search = SearchLineState{"a query that is long enough", 4, 12, false};
  EXPECT_EQ(natural_master_width(in), std::string("/a query that is long enough  5/12").size() + 2);
}

TEST(NaturalWidth, AHugeRowSaturates) {
  git::status::StatusMap map;
  git::status::StatusEntry entry;
  entry.worktree_code = git::status::ChangeCode::Modified;
  map.emplace(std::string(70000, 'a'), entry);
  git::repository::RepositoryDiscovery discovery{"/repo", "/repo/.git",
                                                 {git::repository::HeadState::Branch{"main", "1234567"}}, {}, {}};
  ChangesFixture huge(model::build_context("/repo", discovery, model::DiscoveryGeneration{1}, std::move(map)));
  EXPECT_EQ(huge.width(), 65535);
}

TEST(NaturalWidth, HistoryOfARealRepository) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "first");
  repo.commit_file("b.txt", "b\n", "a much longer subject line");
  repo.commit_file("c.txt", "c\n", "second");
  auto page = git::history::load_page(repo.path(), 0, 50, kSettings, platform::CancelToken{});
  ASSERT_TRUE(page.has_value());
  model::history::HistoryModel history;
  history.append_page(*page);
  ASSERT_EQ(history.entries->size(), 3u);
  const std::string head = (*history.entries)[0]->commit->id;

  NaturalWidthInputs in;
  in.route = Route::History;
  in.terminal_height = 24;
  in.history.entries = history.entries.get();
  // "▸ ● 0123456 second (HEAD -> refs/heads/main)": 12 + 6 + 26.
  EXPECT_EQ(natural_master_width(in), 44 + 2);

  const std::string name(40, 'n');
  const auto files =
      std::make_shared<const git::history::ChangedPaths>(git::history::ChangedPaths{head, {"src/" + name}});
  in.history.expanded_commit = head;
  in.history.commit_files = files.get();
  // "src" and the file row "      └─ " + icon + " " + name: 9 + 2 + 40.
  EXPECT_EQ(natural_master_width(in), 51 + 2);
  // The application's tree memo of these files stands in for building the tree; a memo of other
  // files is ignored. (This one holds a wider tree, to show which was measured.)
  auto memo = std::make_shared<ExpandedTreesMemo>();
  memo->commit_files = files;
  const std::vector<std::filesystem::path> wider{"src/" + name + "xx"};
  memo->commit_tree = file_tree_memo(model::path_tree::build_rows(wider, true));
  in.trees = memo.get();
  EXPECT_EQ(natural_master_width(in), 53 + 2);
  const auto other =
      refresh_expanded_trees(nullptr, std::make_shared<const git::history::ChangedPaths>(*files), {}, {});
  in.trees = other.get();
  EXPECT_EQ(natural_master_width(in), 51 + 2);
  in.trees = nullptr;
  // 3 commits and 2 file rows in 8 - 5 = 3 rows: a scrollbar column.
  in.terminal_height = 8;
  EXPECT_EQ(natural_master_width(in), 52 + 2);
  // Files of another commit are not shown, and the 3 commits alone fit.
  in.history.expanded_commit = (*history.entries)[1]->commit->id;
  EXPECT_EQ(natural_master_width(in), 44 + 2);

  in.history.page_failure = "boom";
  EXPECT_EQ(natural_master_width(in), std::string("Could not load the next page: boom").size() + 2);
  model::history::HistoryRows none;
  NaturalWidthInputs empty;
  empty.route = Route::History;
  empty.history.entries = &none;
  empty.history.page_loading = true;
  EXPECT_EQ(natural_master_width(empty), std::string(" History \u00b7 0 commit(s) \u00b7 loading\u2026 ").size() - 4 + 2);
}

TEST(ContextHeader, LinesBeforeAndAfterALoad) {
  EXPECT_EQ(context_header_lines(S{S::Discovering{}}), 2);
  EXPECT_EQ(context_header_lines(S{S::NotRepository{}}), 2);

  test::GitRepo repo;
  test::start_conflicting_merge(repo);
  S conflicted{S::Ready{test::load_ready_context(repo.path())}};
  EXPECT_EQ(context_header_lines(conflicted), 5);
  auto lines = context_summary_lines(conflicted, std::nullopt);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(joined(lines[0]), "merge in progress \u00b7 X abort");
  EXPECT_EQ(joined(lines[1]).substr(0, 10), "file \u00b7 1:");
  EXPECT_EQ(joined(lines[2]), "external editor \u2192 s stage \u2192 continue");
  EXPECT_EQ(joined(lines[3]), "No upstream  \u00b7 P chooses push destination");

  repo.sh("printf 'resolved\\n' > file && git add file && git commit -qm merged");
  S clean{S::Ready{test::load_ready_context(repo.path())}};
  EXPECT_EQ(context_header_lines(clean), 3);
  git::remote::ConfiguredUpstream upstream{"origin", "refs/heads/main", "refs/remotes/origin/main",
                                           "89abcdef0123456789abcdef0123456789abcdef", 2, std::nullopt};
  lines = context_summary_lines(clean, upstream);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(joined(lines[0]), "HEAD main \u00b7 staged 0 \u00b7 c no staged changes \u00b7 A amend (confirm)");
  EXPECT_EQ(joined(lines[1]), "Upstream origin/main  \u21912  \u2193?  \u00b7 89abcde");
  upstream.behind = 0;
  upstream.ahead = 0;
  upstream.tracking_oid = "short";
  EXPECT_EQ(joined(context_summary_lines(clean, upstream)[1]), "Upstream origin/main  \u2713 synced  \u00b7 missing");
}

TEST(NaturalWidth, ContextTabsOfARealRepository) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "init");
  repo.sh("git branch a-branch-name-that-is-long-enough-to-be-wider-than-any-summary-line-xx && git tag v1");
  auto refs = git::load_refs(repo.path(), kSettings, platform::CancelToken{});
  ASSERT_TRUE(refs.has_value());
  S state{S::Ready{test::load_ready_context(repo.path())}};
  git::remote::RemoteList remotes;
  remotes.remotes.push_back({"origin", "origin", {"https://example.invalid/r.git"}, {"https://example.invalid/r.git"}, {}});

  NaturalWidthInputs in;
  in.terminal_height = 24;
  in.repository = &state;
  in.context.branches = refs->branches;
  in.context.tags = refs->tags;
  in.context.remotes = remotes.remotes;
  // "HEAD main · staged 0 · c no staged changes · A amend (confirm)"
  const std::uint16_t summary = 62;
  struct Case {
    Route route;
    std::uint16_t width;
  } cases[] = {
      {Route::Branches, 2 + 70 + 2},
      {Route::Tags, summary + 2},
      {Route::Remotes, summary + 2},
      {Route::Stashes, summary + 2},
  };
  for (const auto& c : cases) {
    in.route = c.route;
    EXPECT_EQ(natural_master_width(in), c.width) << static_cast<int>(c.route);
  }
  // A failed list shows its error instead of rows.
  in.route = Route::Branches;
  in.context.refs_failure = "Git returned malformed refs: ref field was not UTF-8";
  EXPECT_EQ(natural_master_width(in), summary + 2);
  in.context.refs_failure = "Git returned malformed refs: ref field was not UTF-8 and then some more words here";
  EXPECT_EQ(natural_master_width(in), 82 + 2);
  // The rows outnumber 8 - 5 - 3 = 0 rows: one column for the scrollbar.
  in.context.refs_failure.reset();
  in.terminal_height = 8;
  EXPECT_EQ(natural_master_width(in), 2 + 70 + 1 + 2);

  // An expanded stash's file rows count as rows: at height 12 there is room for 4.
  std::vector<git::stash::StashEntry> stashes(1);
  stashes[0].key.id = std::string(40, 'f');
  stashes[0].selector = "stash@{0}";
  stashes[0].subject = std::string(60, 's');
  stashes[0].paths = {"a/b", "c"};
  in.route = Route::Stashes;
  in.terminal_height = 12;
  in.context.stashes = stashes;
  const std::uint16_t stash_row = 2 + 2 + 9 + 9 + 62;
  EXPECT_EQ(natural_master_width(in), stash_row + 2);
  const StashKeySet expanded{stashes[0].key};
  in.context.expanded_stashes = &expanded;
  EXPECT_EQ(natural_master_width(in), stash_row + 2);  // the stash, "a", "a/b", "c": 4 rows
  in.terminal_height = 11;
  EXPECT_EQ(natural_master_width(in), stash_row + 1 + 2);
  // With the memo of these stashes: the same, and without building the tree again.
  const auto trees = refresh_expanded_trees(nullptr, nullptr, stashes, expanded);
  in.trees = trees.get();
  EXPECT_EQ(natural_master_width(in), stash_row + 1 + 2);
  in.terminal_height = 12;
  EXPECT_EQ(natural_master_width(in), stash_row + 2);
}

}  // namespace
}  // namespace ovix::app
