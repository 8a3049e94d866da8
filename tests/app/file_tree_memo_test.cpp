// The expanded commit's and stashes' file trees: built once per input, shared while the inputs
// stay, rebuilt when they change, and equal to trees built afresh.
#include "app/file_tree_memo.hpp"

#include <gtest/gtest.h>

#include "app/context_rows.hpp"
#include "app/path_rows.hpp"
#include "model/path_tree/build_rows.hpp"
#include "model/path_tree/row_prefix.hpp"

namespace ovix::app {
namespace {

git::stash::StashEntry stash(std::string id, std::vector<std::filesystem::path> paths) {
  git::stash::StashEntry s;
  s.key.id = s.key.revision = std::move(id);
  s.paths = std::move(paths);
  return s;
}

TEST(FileTreeMemo, TreesAreSharedUntilTheirInputsChange) {
  auto files = std::make_shared<const git::history::ChangedPaths>(
      git::history::ChangedPaths{"c1", {"src/a.rs", "src/b/c.rs", "README.md", "src"}});
  std::vector<git::stash::StashEntry> stashes{stash("s1", {"x/y.txt", "z.txt"}), stash("s2", {"q.txt"})};
  StashKeySet expanded{stashes[1].key};

  const auto first = refresh_expanded_trees(nullptr, files, stashes, expanded);
  ASSERT_TRUE(first->commit_tree);
  const auto commit_rows = model::path_tree::build_rows(files->paths, true);
  EXPECT_EQ(first->commit_tree->rows, commit_rows);
  EXPECT_EQ(first->commit_tree->prefixes, model::path_tree::row_prefixes(commit_rows));
  ASSERT_EQ(first->stashes.size(), 1u);
  EXPECT_EQ(first->stash_tree(stashes[1])->rows, stash_file_rows(stashes[1]));
  EXPECT_EQ(first->stash_tree(stashes[0]), nullptr) << "not expanded";

  // Same inputs: the very same memo.
  EXPECT_EQ(refresh_expanded_trees(first, files, stashes, expanded), first);

  // Another stash expanded: the kept trees are shared, the new one built.
  expanded.insert(stashes[0].key);
  const auto second = refresh_expanded_trees(first, files, stashes, expanded);
  ASSERT_NE(second, first);
  EXPECT_EQ(second->commit_tree, first->commit_tree);
  ASSERT_EQ(second->stashes.size(), 2u);
  EXPECT_EQ(second->stashes[1].tree, first->stashes[0].tree);
  EXPECT_EQ(second->stash_tree(stashes[0])->rows, stash_file_rows(stashes[0]));

  // A reloaded stash with other paths, and other commit files: rebuilt.
  stashes[1].paths.emplace_back("new.txt");
  files = std::make_shared<const git::history::ChangedPaths>(git::history::ChangedPaths{"c2", {"one.txt"}});
  const auto third = refresh_expanded_trees(second, files, stashes, expanded);
  EXPECT_NE(third->commit_tree, second->commit_tree);
  EXPECT_EQ(third->commit_tree->rows.size(), 1u);
  EXPECT_EQ(third->stash_tree(stashes[1])->rows, stash_file_rows(stashes[1]));
  EXPECT_EQ(second->stash_tree(stashes[1]), nullptr) << "built from other paths";

  // It knows its own inputs: other files (even equal ones), another stash expanded, or a stash
  // with other paths are not.
  EXPECT_TRUE(third->built_from(files.get(), stashes, expanded));
  const git::history::ChangedPaths copy = *files;
  EXPECT_FALSE(third->built_from(&copy, stashes, expanded));
  EXPECT_FALSE(third->built_from(files.get(), stashes, {stashes[0].key}));
  auto moved = stashes;
  moved[0].paths.back() = "z2.txt";
  EXPECT_FALSE(third->built_from(files.get(), moved, expanded));
  EXPECT_EQ(third->commit_tree->widest, measure_path_rows(third->commit_tree->rows, 0));

  // Nothing loaded, nothing expanded: an empty memo.
  const auto empty = refresh_expanded_trees(third, nullptr, stashes, {});
  EXPECT_FALSE(empty->commit_tree);
  EXPECT_TRUE(empty->stashes.empty());
}

}  // namespace
}  // namespace ovix::app
