// What a key or a frame looks up instead of walking a whole list: the Changes rows' positions and
// the status entries each row stands for, the Preview request compared before and after a key,
// the History items with their rows, and the widths of the long lists. Each is checked against
// the walk it replaces, on in-memory records with awkward paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/changes_row.hpp"
#include "app/context_summary.hpp"
#include "app/history_items.hpp"
#include "app/list_widths_memo.hpp"
#include "app/natural_width.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {
namespace {

using git::status::ChangeCode;
using git::status::StatusEntry;
using model::path_tree::RowKind;
using model::path_tree::TreeRow;

StatusEntry entry(std::optional<ChangeCode> index, std::optional<ChangeCode> worktree, bool conflicted = false) {
  StatusEntry e;
  e.index_code = index;
  e.worktree_code = worktree;
  if (conflicted) e.conflict = git::status::ConflictKind::AddedByUs;
  return e;
}

// A file and a folder of one path (`a`), a folder whose only content is one deeper folder
// (`deep/only`), a sibling sorting between a folder and its contents by bytes (`a-b`), staged,
// unstaged, both-sided and conflicted entries.
// With `unmerged`, dir/w.txt also carries stage ids, as a conflict in a merge does.
std::shared_ptr<const model::RepositoryContext> awkward_context(bool unmerged = false) {
  const auto M = ChangeCode::Modified;
  const auto A = ChangeCode::Added;
  git::status::StatusMap map;
  map.emplace("a", entry(ChangeCode::Deleted, std::nullopt));
  map.emplace("a/x.txt", entry(A, std::nullopt));
  map.emplace("a/y/z.txt", entry(std::nullopt, M));
  map.emplace("a-b/c.txt", entry(M, M));
  map.emplace("deep/only/one.txt", entry(std::nullopt, A));
  map.emplace("deep/only/two.txt", entry(std::nullopt, A));
  map.emplace("dir/sub/k.txt", entry(M, std::nullopt));
  map.emplace("dir/sub/l.txt", entry(M, std::nullopt));
  auto conflicted = entry(std::nullopt, std::nullopt, true);
  if (unmerged) {
    conflicted.stages =
        git::status::UnmergedStages{git::status::UnmergedStage{std::string(40, '2'), 0100644}, std::nullopt,
                                    git::status::UnmergedStage{std::string(40, '3'), 0100644}};
  }
  map.emplace("dir/w.txt", std::move(conflicted));
  map.emplace("top.txt", entry(std::nullopt, M));
  git::repository::RepositoryDiscovery discovery{
      "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", std::string(40, '1')}}, {}, {}};
  return model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, std::move(map));
}

const std::vector<git::PathSet> kCollapsedSets = {
    {}, {"a"}, {"dir"}, {"dir/sub", "a"}, {"deep/only"}, {"deep", "a-b"}, {"missing"},
};

std::string trace_of(const git::PathSet& collapsed) {
  std::string trace = "collapsed:";
  for (const auto& folder : collapsed) trace += " " + std::string(folder.native());
  return trace;
}

TEST(RepositoryMemo, RowPositionsAndCoveredEntriesAgreeWithAWalk) {
  const auto context = awkward_context();
  const RepositoryContextState state{RepositoryContextState::Ready{context}};
  for (const auto& collapsed : kCollapsedSets) {
    SCOPED_TRACE(trace_of(collapsed));
    const auto memo = build_repository_memo(state, collapsed);
    const auto& rows = memo->tree_rows;
    ASSERT_EQ(memo->tree_covered.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(rows[i].path.native());
      EXPECT_EQ(memo->row_position(rows[i]), i);
      std::size_t below = 0;
      for (const auto& [path, e] : context->status_map) {
        below += rows[i].kind == RowKind::File ? git::paths_equal(path.native(), rows[i].path.native())
                                               : git::is_below(rows[i].path.native(), path.native());
      }
      EXPECT_EQ(memo->tree_covered[i], below);
    }
    // Rows of no tree, and every row a collapsed folder hides, have no position.
    for (const auto& row : context->tree_rows({})) {
      EXPECT_EQ(memo->row_position(row).has_value(), row.is_in(rows)) << row.path.native();
    }
    EXPECT_EQ(memo->row_position({RowKind::Folder, git::RepoPath("top.txt")}), std::nullopt);
    EXPECT_EQ(memo->row_position({RowKind::File, git::RepoPath("deep")}), std::nullopt);
    EXPECT_EQ(memo->row_position({RowKind::File, git::RepoPath("zzz")}), std::nullopt);
  }
}

// The memo measures its rows and finds the conflict in shared walks; each figure must stay what
// measuring row by row and the Context summary on their own give.
TEST(RepositoryMemo, WidestRowAndSummaryAgreeWithTheirOwnWalks) {
  for (const bool unmerged : {false, true}) {
    const auto context = awkward_context(unmerged);
    const RepositoryContextState state{RepositoryContextState::Ready{context}};
    for (const auto& collapsed : kCollapsedSets) {
      SCOPED_TRACE("unmerged " + std::to_string(unmerged) + ", " + trace_of(collapsed));
      const auto memo = build_repository_memo(state, collapsed);
      std::uint16_t widest = 0;
      for (const auto& row : memo->tree_rows) widest = std::max(widest, changes_row_width(*context, row, collapsed));
      EXPECT_EQ(memo->widest_tree_row, widest);
      EXPECT_EQ(memo->context_lines, context_state_lines(state));
      EXPECT_EQ(memo->context_header_lines, context_header_lines(state));
      EXPECT_EQ(memo->context_header_lines, unmerged ? 5 : 3);
    }
  }
}

// A large load (40,000 entries in 40 top-level folders, a file and a folder of one path, a last
// folder past ASCII that only the end of the walk closes): every figure the memo takes as it makes
// the rows stays what a walk of the whole gives.
TEST(RepositoryMemo, RowsOfALargeLoadAgreeWithAWalkOfTheWhole) {
  git::status::StatusMap map;
  for (int top = 0; top < 40; ++top) {
    const std::string folder = (top < 10 ? "t0" : "t") + std::to_string(top);
    for (int i = 0; i < 1000; ++i) {
      map.emplace(folder + "/s" + std::to_string(i % 2) + "/f" + std::to_string(i) + ".txt",
                  entry(std::nullopt, ChangeCode::Added));
    }
  }
  map.emplace("t07", entry(ChangeCode::Deleted, std::nullopt));  // a file and a folder of one path
  map.emplace("z\xc3\xa9/sub/last.txt", entry(ChangeCode::Modified, ChangeCode::Modified));
  git::repository::RepositoryDiscovery discovery{
      "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", std::string(40, '1')}}, {}, {}};
  const auto context =
      model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, std::move(map));
  const RepositoryContextState state{RepositoryContextState::Ready{context}};
  for (const git::PathSet& collapsed :
       std::vector<git::PathSet>{{}, {"t05"}, {"t10/s1", "t39", "t07"}, {"z\xc3\xa9/sub"}}) {
    SCOPED_TRACE(trace_of(collapsed));
    const auto memo = build_repository_memo(state, collapsed);
    const auto rows = context->tree_rows(collapsed);
    ASSERT_TRUE(std::ranges::equal(memo->tree_rows, rows));
    EXPECT_EQ(memo->widest_tree_row, measure_changes_rows(*context, rows, collapsed));
    ASSERT_EQ(memo->tree_covered.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].kind == RowKind::File) {
        ASSERT_EQ(memo->tree_covered[i], 1U) << rows[i].path.native();
        continue;
      }
      const auto below = std::count_if(context->status_map.begin(), context->status_map.end(), [&](const auto& item) {
        return git::is_below(rows[i].path.native(), item.first.native());
      });
      ASSERT_EQ(memo->tree_covered[i], static_cast<std::uint32_t>(below)) << rows[i].path.native();
    }
  }
}

// The record on the awkward context with the Changes cursor on `row`.
std::optional<PreviewPlan> plan_at(App& app, const TreeRow& row, bool staged_side) {
  app.view.changes_pane.cursor = row;
  app.view.preview_pane.staged_side = staged_side;
  return app.preview_plan();
}

TEST(PreviewPlan, ComparesAndListsAsTheRequestOfEveryRow) {
  const auto context = awkward_context();
  App app{"/repo", config::ConfigState{}};
  app.repository = {RepositoryContextState::Ready{context}};
  app.view.preview_pane.source = PreviewSource::Changes;
  // One record whose memo holds the rows, one without it (it walks the status map), and one on
  // an equal context of its own (its plans compare by listing the paths).
  App walking = app;
  walking.repository_memo.reset();
  App other = app;
  other.repository = {RepositoryContextState::Ready{awkward_context()}};
  for (const auto& collapsed : kCollapsedSets) {
    app.view.changes_pane.collapsed = collapsed;
    app.refresh_memo();
    other.view.changes_pane.collapsed = collapsed;
    other.refresh_memo();
    const auto rows = context->tree_rows({});  // hidden rows too: the memo does not hold them
    for (const bool staged : {false, true}) {
      for (const auto& r : rows) {
        const auto plan = plan_at(app, r, staged);
        const auto request = app.preview_request();
        ASSERT_EQ(plan.has_value(), request.has_value()) << r.path.native();
        if (plan) {
          EXPECT_EQ(plan->listed(), *request) << r.path.native();
        }
        EXPECT_TRUE(preview_plan_eq(plan, plan_at(walking, r, staged))) << r.path.native();
        for (const auto& s : rows) {
          SCOPED_TRACE(std::string(r.path.native()) + " -> " + std::string(s.path.native()));
          plan_at(app, s, staged);
          const bool expected = preview_request_eq(request, app.preview_request());
          EXPECT_EQ(preview_plan_eq(plan, app.preview_plan()), expected);
          EXPECT_EQ(preview_plan_eq(plan, plan_at(other, s, staged)), expected);
        }
      }
    }
  }
  // A folder standing for the same entries as the one folder inside it asks for the same diff.
  EXPECT_TRUE(preview_plan_eq(plan_at(app, {RowKind::Folder, git::RepoPath("deep")}, false),
                              plan_at(app, {RowKind::Folder, git::RepoPath("deep/only")}, false)));
  const auto folder_a = plan_at(app, {RowKind::Folder, git::RepoPath("a")}, false);
  ASSERT_TRUE(folder_a);
  const auto listed = folder_a->listed().request.paths;
  EXPECT_EQ(listed, (std::vector<std::filesystem::path>{"a/x.txt", "a/y/z.txt"}));
  // Asking for it copies no path: the diff job lists them, and gives Git the folder.
  Effects effects;
  app.request_preview(effects);
  ASSERT_FALSE(effects.empty());
  const auto* prepare = std::get_if<Effect::PrepareDiff>(&effects.back().value);
  ASSERT_NE(prepare, nullptr);
  EXPECT_TRUE(prepare->request.request.paths.empty());
  EXPECT_EQ(prepare->listed().request.paths, listed);
  EXPECT_EQ(folder_a->covered->folder, std::filesystem::path("a"));
  EXPECT_EQ(plan_at(app, {RowKind::File, git::RepoPath("a/x.txt")}, false)->covered->folder, std::filesystem::path());
}

std::string commit_id(std::size_t n) {
  std::string id = std::to_string(n);
  return std::string(40 - id.size(), '0') + id;
}

model::history::HistoryModel history_of(std::size_t commits) {
  git::history::HistoryPage page;
  for (std::size_t i = 1; i <= commits; ++i) {
    page.commits.push_back({commit_id(i),
                            {commit_id(i + 1)},
                            {},
                            "A. Developer",
                            "2025-06-01T10:00:00+00:00",
                            "change " + std::to_string(i)});
  }
  model::history::HistoryModel history;
  history.append_page(std::move(page));
  return history;
}

TEST(HistoryItemsMemo, FindsEveryItemAsTheWalkDoes) {
  const auto history = history_of(6);
  auto files = std::make_shared<const git::history::ChangedPaths>(
      git::history::ChangedPaths{commit_id(3), {"src/a.cpp", "src/b.cpp", "README"}});
  struct Case {
    const char* what;
    std::optional<std::string> expanded;
    std::shared_ptr<const git::history::ChangedPaths> files;
  };
  const Case cases[] = {
      {"nothing expanded", std::nullopt, nullptr},
      {"expanded with its files", commit_id(3), files},
      {"expanded, the files of another commit", commit_id(4), files},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto memo = build_history_items(history, c.expanded, c.files);
    const auto items = history_visible_items(history, c.expanded, c.files.get());
    EXPECT_EQ(memo->items, items);
    std::vector<std::pair<std::string, std::optional<TreeRow>>> probes;
    for (const auto& item : items) probes.emplace_back(item.commit, item.file);
    probes.emplace_back(commit_id(9), std::nullopt);
    probes.emplace_back(commit_id(2), TreeRow{RowKind::File, git::RepoPath("src/a.cpp")});
    probes.emplace_back(commit_id(3), TreeRow{RowKind::File, git::RepoPath("src/zzz.cpp")});
    probes.emplace_back(commit_id(3), TreeRow{RowKind::Folder, git::RepoPath("src")});
    for (const auto& [commit, file] : probes) {
      EXPECT_EQ(memo->index_of(commit, file), history_item_index(items, commit, file))
          << commit << " " << (file ? file->path.native() : "");
    }
  }
}

TEST(HistoryItemsMemo, TheRecordRebuildsItWhenThePagesOrTheExpansionChange) {
  App app{"/repo", config::ConfigState{}};
  app.history = history_of(4);
  const auto* first = &app.history_items();
  EXPECT_EQ(first->items.size(), 4U);
  EXPECT_EQ(&app.history_items(), first);  // kept while nothing changed

  app.view.history_pane.expanded_commit = commit_id(2);
  app.commit_files = std::make_shared<const git::history::ChangedPaths>(
      git::history::ChangedPaths{commit_id(2), {"one.txt", "two.txt"}});
  EXPECT_EQ(app.history_items().items, history_visible_items(app.history, commit_id(2), app.commit_files.get()));
  EXPECT_EQ(app.history_items().items.size(), 6U);

  app.history = history_of(5);
  EXPECT_EQ(app.history_items().items.size(), 7U);
  app.view.history_pane.expanded_commit.reset();
  EXPECT_EQ(app.history_items().items.size(), 5U);
}

std::vector<git::BranchRef> branches_named(std::initializer_list<const char*> names) {
  std::vector<git::BranchRef> out;
  for (const char* name : names) {
    out.push_back({std::string("refs/heads/") + name, name, commit_id(1), std::nullopt, 0, 0, false});
  }
  return out;
}

TEST(ListWidthsMemo, FollowsEveryReplacedListAndIsNotUsedForOthers) {
  App app{"/repo", config::ConfigState{}};
  app.view.focused_pane = Pane::Context;
  app.view.context_pane.tab = ContextTab::Branches;
  auto measured_afresh = [](App copy) {
    copy.list_widths.reset();
    return copy.layout_inputs().natural_master_width;
  };
  app.branches = branches_named({"main"});
  app.refresh_memo();
  const auto kept = app.list_widths;
  const std::uint16_t narrow = app.layout_inputs().natural_master_width;
  EXPECT_EQ(narrow, measured_afresh(app));
  app.refresh_memo();
  EXPECT_EQ(app.list_widths, kept);

  // A replaced list is measured again; the others keep their widths.
  app.branches = branches_named({"main", "feature/a-rather-long-branch-name-that-needs-room"});
  app.refresh_memo();
  EXPECT_NE(app.list_widths, kept);
  EXPECT_EQ(app.list_widths->tag_rows, kept->tag_rows);
  EXPECT_GT(app.layout_inputs().natural_master_width, narrow);
  EXPECT_EQ(app.layout_inputs().natural_master_width, measured_afresh(app));
  EXPECT_EQ(app.snapshot().list_widths, app.list_widths);

  // A list changed in place after the measure is measured afresh, not read from the memo.
  app.branches.edit().push_back(branches_named({"x"}).front());
  app.branches.edit().front().name = "an-even-longer-name-for-the-main-branch-than-the-feature-one-has";
  EXPECT_EQ(app.layout_inputs().natural_master_width, measured_afresh(app));

  app.view.focused_pane = Pane::History;
  app.history = history_of(3);
  EXPECT_EQ(app.layout_inputs().natural_master_width, measured_afresh(app));
  app.refresh_memo();
  EXPECT_EQ(app.layout_inputs().natural_master_width, measured_afresh(app));
}

}  // namespace
}  // namespace ovix::app
