// The history model: graph lanes row by row, paging flags, the row cap, shared rows, and a real
// repository loaded page by page.
#include <gtest/gtest.h>

#include "git/history/history_page.hpp"
#include "model/history/history_model.hpp"
#include "support/git_repo.hpp"
#include "support/linear_history.hpp"
#include "support/read_error.hpp"

namespace ovix::model::history {
namespace {

using git::history::HistoryPage;

// Graph tests name commits with one letter; the model treats ids as opaque text.
Commit commit(std::string id, std::vector<std::string> parents = {}) {
  // Only the id and the parents differ between test commits. The fixed values after them are
  // matched to the members of Commit by position, so a change in member order has to be followed
  // here.
  return Commit{std::move(id), std::move(parents), {}, "A", "2024-01-01T00:00:00+00:00", "s"};
}

// The defaults describe a whole history in one page: it starts at offset 0 and nothing follows.
// Paging tests pass both values themselves.
HistoryPage page(std::vector<Commit> commits, std::size_t offset = 0, bool has_more = false) {
  return HistoryPage{std::move(commits), offset, has_more};
}

// Expected layout of one row. `before` and `after` list the commit ids awaited in each column
// above and below the row, and `parents` holds indexes into `after`. For a merge M of P1 and P2
// that is lane 0, {M}, {P1, P2} and {0, 1}. A root has no parent indexes.
struct Row {
  std::size_t lane;
  Lanes before;
  Lanes after;
  std::vector<std::size_t> parents;
  bool root;
};

// Compares the model with the expected rows in order. The size check must be an ASSERT, because
// the loop indexes both lists by the same number. It leaves only this helper, so the calling test
// carries on after a mismatch.
void expect_rows(const HistoryModel& model, const std::vector<Row>& rows) {
  ASSERT_EQ(model.entries->size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const HistoryEntry& entry = *(*model.entries)[i];
    EXPECT_EQ(entry.lane, rows[i].lane) << "row " << i;
    EXPECT_EQ(*entry.lanes_before, rows[i].before) << "row " << i;
    EXPECT_EQ(*entry.lanes_after, rows[i].after) << "row " << i;
    EXPECT_EQ(*entry.parent_lanes, rows[i].parents) << "row " << i;
    EXPECT_EQ(entry.is_root, rows[i].root) << "row " << i;
    // Ties the lane to the lanes above it: the column given for a commit must be the one that was
    // waiting for its id. This also catches a wrong lane and a wrong table entry that happen to
    // agree.
    EXPECT_EQ((*entry.lanes_before)[entry.lane], entry.commit->id) << "row " << i;
  }
}

TEST(HistoryModel, Graphs) {
  struct Case {
    const char* name;
    std::vector<Commit> commits;
    std::vector<Row> rows;
  };
  // Each row starts from the lanes the previous one left, plus a new column at the right end when
  // no lane waits for the commit. In "two tips with a common parent", T1 leaves P in column 0.
  // Nobody waits for T2, so it enters at column 1 and the row starts as {P, T2}. Its parent P
  // already waits at 0, so column 1 closes, the parent index is 0 and {P} remains.
  const Case cases[] = {
      {"linear",
       {commit("A", {"B"}), commit("B", {"C"}), commit("C")},
       {{0, {"A"}, {"B"}, {0}, false}, {0, {"B"}, {"C"}, {0}, false}, {0, {"C"}, {}, {}, true}}},
      {"merge opens a lane for its second parent",
       {commit("M", {"P1", "P2"})},
       {{0, {"M"}, {"P1", "P2"}, {0, 1}, false}}},
      {"two tips with a common parent",
       {commit("T1", {"P"}), commit("T2", {"P"}), commit("P")},
       {{0, {"T1"}, {"P"}, {0}, false}, {1, {"P", "T2"}, {"P"}, {0}, false}, {0, {"P"}, {}, {}, true}}},
      {"octopus merge opens its lanes",
       {commit("O", {"A", "B", "C"}), commit("A", {"R"}), commit("B", {"R"}), commit("C", {"R"}), commit("R")},
       {{0, {"O"}, {"A", "B", "C"}, {0, 1, 2}, false},
        {0, {"A", "B", "C"}, {"R", "B", "C"}, {0}, false},
        {1, {"R", "B", "C"}, {"R", "C"}, {0}, false},
        {1, {"R", "C"}, {"R"}, {0}, false},
        {0, {"R"}, {}, {}, true}}},
      {"branch and merge back",
       {commit("M", {"X", "Y"}), commit("Y", {"B"}), commit("X", {"B"}), commit("B", {"R"}), commit("R")},
       {{0, {"M"}, {"X", "Y"}, {0, 1}, false},
        {1, {"X", "Y"}, {"X", "B"}, {1}, false},
        {0, {"X", "B"}, {"B"}, {0}, false},
        {0, {"B"}, {"R"}, {0}, false},
        {0, {"R"}, {}, {}, true}}},
      {"a parent right of the insertion position moves left to it",
       {commit("T1", {"X"}), commit("T2", {"Q"}), commit("T3", {"P"}), commit("X", {"P"})},
       {{0, {"T1"}, {"X"}, {0}, false},
        {1, {"X", "T2"}, {"X", "Q"}, {1}, false},
        {2, {"X", "Q", "T3"}, {"X", "Q", "P"}, {2}, false},
        {0, {"X", "Q", "P"}, {"P", "Q"}, {0}, false}}},
      {"second parent already waiting left: the first parent takes the column, the other stays",
       {commit("A", {"C"}), commit("B", {"C"}), commit("M", {"X", "C"})},
       {{0, {"A"}, {"C"}, {0}, false}, {1, {"C", "B"}, {"C"}, {0}, false}, {1, {"C", "M"}, {"C", "X"}, {1, 0}, false}}},
      // git log --all of a stash made on "main A" before "side" was merged: the stash and its
      // index commit join the line of "main A", which stays in the column under the merge.
      {"a stash on a commit later merged",
       {commit("Merge", {"mainA", "side"}), commit("stash", {"mainA", "index"}), commit("index", {"mainA"}),
        commit("mainA", {"base"}), commit("side", {"base"}), commit("base")},
       {{0, {"Merge"}, {"mainA", "side"}, {0, 1}, false},
        {2, {"mainA", "side", "stash"}, {"mainA", "side", "index"}, {0, 2}, false},
        {2, {"mainA", "side", "index"}, {"mainA", "side"}, {0}, false},
        {0, {"mainA", "side"}, {"base", "side"}, {0}, false},
        {1, {"base", "side"}, {"base"}, {0}, false},
        {0, {"base"}, {}, {}, true}}},
      {"a parent waiting right of a closing column moves into it; lanes past it step left",
       {commit("T1", {"L"}), commit("T2", {"C"}), commit("T3", {"Y"}), commit("T4", {"Q"}), commit("T5", {"Z"}),
        commit("C", {"L", "Q"})},
       {{0, {"T1"}, {"L"}, {0}, false},
        {1, {"L", "T2"}, {"L", "C"}, {1}, false},
        {2, {"L", "C", "T3"}, {"L", "C", "Y"}, {2}, false},
        {3, {"L", "C", "Y", "T4"}, {"L", "C", "Y", "Q"}, {3}, false},
        {4, {"L", "C", "Y", "Q", "T5"}, {"L", "C", "Y", "Q", "Z"}, {4}, false},
        {1, {"L", "C", "Y", "Q", "Z"}, {"L", "Q", "Y", "Z"}, {0, 1}, false}}},
      {"the first parent waiting right moves into the column, the second opens in the freed one",
       {commit("T1", {"A"}), commit("T2", {"B"}), commit("T3", {"P"}), commit("A", {"P", "N"})},
       {{0, {"T1"}, {"A"}, {0}, false},
        {1, {"A", "T2"}, {"A", "B"}, {1}, false},
        {2, {"A", "B", "T3"}, {"A", "B", "P"}, {2}, false},
        {0, {"A", "B", "P"}, {"P", "B", "N"}, {0, 2}, false}}},
      {"a root closes its column and the lanes right of it step left",
       {commit("T1", {"R"}), commit("T2", {"Y"}), commit("T3", {"Z"}), commit("R")},
       {{0, {"T1"}, {"R"}, {0}, false},
        {1, {"R", "T2"}, {"R", "Y"}, {1}, false},
        {2, {"R", "Y", "T3"}, {"R", "Y", "Z"}, {2}, false},
        {0, {"R", "Y", "Z"}, {"Y", "Z"}, {}, true}}},
      {"an octopus whose parents wait left and right",
       {commit("T1", {"L"}), commit("T2", {"O"}), commit("T3", {"Q"}), commit("O", {"L", "Q", "N1", "N2"})},
       {{0, {"T1"}, {"L"}, {0}, false},
        {1, {"L", "T2"}, {"L", "O"}, {1}, false},
        {2, {"L", "O", "T3"}, {"L", "O", "Q"}, {2}, false},
        {1, {"L", "O", "Q"}, {"L", "Q", "N1", "N2"}, {0, 1, 2, 3}, false}}},
  };
  for (const Case& c : cases) {
    // The row messages give only an index, so the trace adds the name of the failing case.
    SCOPED_TRACE(c.name);
    // Lanes carry over from page to page, so each case needs a model of its own or it would start
    // with columns left open by the case before.
    HistoryModel model;
    model.append_page(page(c.commits));
    expect_rows(model, c.rows);
  }
}

// Loads the same four commits once as a single page and once split after the second, and expects
// identical lanes. The split falls where a lane is still open, so the second page can only come
// out right if the model kept its open lanes.
TEST(HistoryModel, LanesContinueAcrossPages) {
  HistoryModel whole;
  whole.append_page(page({commit("T1", {"P"}), commit("T2", {"P"}), commit("P", {"R"}), commit("R")}));
  HistoryModel paged;
  paged.append_page(page({commit("T1", {"P"}), commit("T2", {"P"})}, 0, true));
  // T1 and T2 both wait for P, and a parent takes one column however many children it has, so a
  // single lane is open between the pages.
  EXPECT_EQ(paged.lanes, (Lanes{"P"}));
  EXPECT_EQ(paged.loaded, 2u);
  EXPECT_TRUE(paged.has_more);
  // The offset 2 equals the number of commits already loaded, so the page continues exactly where
  // the first one ended.
  paged.append_page(page({commit("P", {"R"}), commit("R")}, 2, false));
  // The loop below indexes both models with one counter, so a difference in length has to end the
  // test here.
  ASSERT_EQ(paged.entries->size(), whole.entries->size());
  for (std::size_t i = 0; i < whole.entries->size(); ++i) {
    EXPECT_EQ(*(*paged.entries)[i]->lanes_before, *(*whole.entries)[i]->lanes_before);
    EXPECT_EQ(*(*paged.entries)[i]->lanes_after, *(*whole.entries)[i]->lanes_after);
  }
  // R has no parents and closes the last column. A lane still open here would mean that a commit
  // was awaited but never drawn.
  EXPECT_TRUE(paged.lanes.empty());
  EXPECT_EQ(paged.loaded, 4u);
  EXPECT_FALSE(paged.has_more);
}

// Covers a repeat from an earlier page (B) and a repeat within one page (C). The five commits
// received give the three rows A, B and C.
TEST(HistoryModel, RepeatedCommitsAddNoRow) {
  HistoryModel model;
  model.append_page(page({commit("A", {"B"}), commit("B")}, 0, true));
  model.append_page(page({commit("B"), commit("C"), commit("C")}, 2, false));
  ASSERT_EQ(model.entries->size(), 3u);
  EXPECT_EQ((*model.entries)[2]->commit->id, "C");
  // `loaded` counts the commits received, 2 + 3, not the rows. It serves as the offset of the next
  // page, so counting rows would ask for commits again that were already read.
  EXPECT_EQ(model.loaded, 5u);
}

// Builds a linear run in which each commit's parent is the next number: chain(0, 3) gives 0 to 1,
// 1 to 2 and 2 to 3. A chain that starts at from + count therefore continues this one. The last
// parent is not part of the run, so no commit in it is a root.
std::vector<Commit> chain(std::size_t from, std::size_t count) {
  std::vector<Commit> commits;
  for (std::size_t i = from; i < from + count; ++i)
    commits.push_back(commit(std::to_string(i), {std::to_string(i + 1)}));
  return commits;
}

TEST(HistoryModel, Cap) {
  struct Case {
    const char* name;
    std::size_t before;  // rows loaded first, in a page that says more exists
    std::size_t added;   // commits in the next page
    bool page_has_more;
    std::size_t rows;
    bool capped;
    bool has_more;
  };
  // In the first case 1999 rows plus 5 commits leave room for one row; the other four are refused,
  // which sets `capped` although Git has no more. With exactly 2000 rows the page's own flag
  // decides: `capped` is set only if something remains unread. A capped model reports has_more as
  // false, which ends a loading loop.
  const Case cases[] = {
      {"the cap refuses part of a page", 1999, 5, false, 2000, true, false},
      {"exactly full while Git has more", 1900, 100, true, 2000, true, false},
      {"exactly full and Git has no more", 1900, 100, false, 2000, false, false},
      {"below the cap", 1000, 100, true, 1100, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryModel model;
    model.append_page(page(chain(0, c.before), 0, true));
    // A first page that announces more commits must not set the flag by itself while there is
    // still room for a row.
    EXPECT_FALSE(model.capped);
    model.append_page(page(chain(c.before, c.added), c.before, c.page_has_more));
    EXPECT_EQ(model.entries->size(), c.rows);
    EXPECT_EQ(model.capped, c.capped);
    EXPECT_EQ(model.has_more, c.has_more);
    // Refused commits count as loaded too: the first case ends with 2000 rows but 2004 loaded.
    EXPECT_EQ(model.loaded, c.before + c.added);
  }
  // Once capped, always capped.
  HistoryModel model;
  // One page can overrun the limit by itself: 2001 commits leave one that gets no row.
  model.append_page(page(chain(0, 2001), 0, false));
  EXPECT_TRUE(model.capped);
  // An empty page that claims more commits tries to reopen loading. The model must keep `capped`
  // and hold has_more at false.
  model.append_page(page({}, 2001, true));
  EXPECT_TRUE(model.capped);
  EXPECT_FALSE(model.has_more);
}

// A copy of the model must stay as it was while the original grows, so append_page may not alter a
// row list or lanes that a copy can still see.
TEST(HistoryModel, SnapshotsKeepTheirRows) {
  HistoryModel model;
  model.append_page(page({commit("A", {"B"})}, 0, true));
  const HistoryModel snapshot = model;
  // The address is taken before the second append, so finding the same one afterwards shows that
  // the row object was reused and not rebuilt.
  const HistoryEntry* first_row = (*model.entries)[0].get();
  model.append_page(page({commit("B")}, 1, false));
  EXPECT_EQ(snapshot.entries->size(), 1u);
  EXPECT_EQ(model.entries->size(), 2u);
  EXPECT_EQ((*model.entries)[0].get(), first_row);  // rows are shared, never copied
  EXPECT_EQ(snapshot.lanes, (Lanes{"B"}));
  EXPECT_TRUE(model.lanes.empty());
}

TEST(HistoryModel, CommitById) {
  HistoryModel model;
  const std::string id(40, 'a');
  model.append_page(page({commit(id), commit(std::string(40, 'b'))}));
  auto found = model.commit_by_id(id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, id);
  // The lookup wants the exact id: one character less, one more, or the same letter in upper case
  // finds nothing.
  EXPECT_FALSE(model.commit_by_id(id.substr(0, 39)));
  EXPECT_FALSE(model.commit_by_id(id + "a"));
  EXPECT_FALSE(model.commit_by_id(std::string(40, 'A')));
  // Only ids found in both lists give an index. Here x and y do, while q and z each occur in one
  // list only, so two indexes come back for three ids and they cannot be matched to the input by
  // position.
  EXPECT_EQ(HistoryModel::parent_lane_indexes(std::vector<std::string>{"x", "q", "y"},
                                              std::vector<std::string>{"y", "z", "x"}),
            (std::vector<std::size_t>{2, 0}));
}

git::GitSettings settings() { return git::GitSettings{"git", std::chrono::seconds(30), 8 * 1024 * 1024, 64 * 1024}; }

// Loads pages of 100 as the application does: from the model's next offset while it wants more.
std::size_t load_all(HistoryModel& model, const std::filesystem::path& repository) {
  // The token is never cancelled here; load_page just needs one.
  platform::CancelToken cancel;
  std::size_t pages = 0;
  do {
    // The offset is `loaded`, not the number of rows, because repeated or refused commits add no
    // row but still take a place in Git's output.
    auto next = git::history::load_page(repository, model.loaded, 100, settings(), cancel);
    EXPECT_TRUE(next) << test::describe(next.error());
    // EXPECT does not leave the function, so the loop has to stop here before the failed result is
    // dereferenced below.
    if (!next) break;
    model.append_page(std::move(*next));
    ++pages;
  } while (model.has_more);
  return pages;
}

// With pages of 100, 250 commits arrive as 100, 100 and 50, hence three loads. A linear history
// never needs a second column, so every row has lane 0 and one lane above it.
TEST(HistoryModel, LinearRepositoryAndTheCap) {
  test::GitRepo repo;
  test::make_linear_history(repo, 250);
  HistoryModel model;
  EXPECT_EQ(load_all(model, repo.path()), 3u);
  ASSERT_EQ(model.entries->size(), 250u);
  for (const auto& row : *model.entries) {
    EXPECT_EQ(row->lane, 0u);
    EXPECT_EQ(row->lanes_before->size(), 1u);
  }
  EXPECT_TRUE(model.entries->back()->is_root);
  EXPECT_EQ(model.loaded, 250u);
  EXPECT_FALSE(model.has_more);
  EXPECT_FALSE(model.capped);

  test::make_linear_history(repo, 1800);  // 2050 in all
  HistoryModel full;
  // Twenty pages of 100 fill the 2000 rows while 50 commits remain in Git. The twentieth page sets
  // `capped` and clears has_more, so a twenty-first is not requested.
  EXPECT_EQ(load_all(full, repo.path()), 20u);
  EXPECT_EQ(full.entries->size(), HistoryModel::kMaxRows);
  EXPECT_EQ(full.loaded, 2000u);
  EXPECT_TRUE(full.capped);
  EXPECT_FALSE(full.has_more);
}

TEST(HistoryModel, BranchingRepository) {
  test::GitRepo repo;
  std::string root = repo.commit_file("r.txt", "r\n", "root");
  repo.git("checkout -q -b a");
  std::string a = repo.commit_file("a.txt", "a\n", "a");
  repo.git("checkout -q -b b main");
  std::string b = repo.commit_file("b.txt", "b\n", "b");
  repo.git("checkout -q -b c main");
  std::string c = repo.commit_file("c.txt", "c\n", "c");
  repo.git("checkout -q main");
  // main still points at the root, an ancestor of all three branches, so Git leaves it out of the
  // merge and the parents are exactly a, b and c in that order.
  repo.sh("GIT_COMMITTER_DATE='2030-01-01T00:00:00' git merge -q --no-edit a b c");
  // The output of rev-parse ends with a newline; the first 40 characters are the id alone.
  std::string octopus = repo.git("rev-parse HEAD").substr(0, 40);

  HistoryModel model;
  load_all(model, repo.path());
  ASSERT_EQ(model.entries->size(), 5u);
  const HistoryEntry& top = *(*model.entries)[0];
  EXPECT_EQ(top.commit->id, octopus);
  EXPECT_EQ(*top.lanes_after, (Lanes{a, b, c}));
  EXPECT_EQ(*top.parent_lanes, (std::vector<std::size_t>{0, 1, 2}));
  // The merge has to come first and the root last, since parents follow their children. The three
  // rows between them are not checked one by one.
  const HistoryEntry& bottom = *(*model.entries)[4];
  EXPECT_EQ(bottom.commit->id, root);
  EXPECT_EQ(*bottom.lanes_before, (Lanes{root}));
  EXPECT_TRUE(bottom.lanes_after->empty());
  EXPECT_TRUE(model.lanes.empty());
}

}  // namespace
}  // namespace ovix::model::history
