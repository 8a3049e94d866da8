// Changed paths of a commit, read from real repositories: renames, merges, root commits.
#include <gtest/gtest.h>

#include "git/history/changed_paths.hpp"
#include "support/git_repo.hpp"
#include "support/read_error.hpp"

namespace ovix::git::history {
namespace {

using test::describe;

GitSettings settings() { return GitSettings{"git", std::chrono::seconds(30), 8 * 1024 * 1024, 64 * 1024}; }

// Keeps the order of the result, so the comparisons below check the order as well as the names.
std::vector<std::string> names(const ChangedPaths& changed) {
  std::vector<std::string> out;
  for (const auto& p : changed.paths) out.push_back(p.native());
  return out;
}

TEST(ChangedPaths, RootRenameAndMerge) {
  test::GitRepo repo;
  // These two files are only written here, yet the root commit below is expected to hold them
  // along with dir/b.txt.
  repo.dir().write("top.txt", "top\n");
  repo.dir().write("dir/sub/deep.txt", "deep\n");
  std::string root = repo.commit_file("dir/b.txt", "b\n", "root");
  repo.dir().write("old.txt", "some content that stays the same across the rename\n");
  repo.sh("git add old.txt && git commit -q -m add-old");
  repo.sh("git mv old.txt new.txt && git commit -q -m rename");
  std::string rename = repo.git("rev-parse HEAD").substr(0, 40);

  repo.git("checkout -q -b side");
  // Both branches get a commit of their own. Otherwise Git would move main forward and there would
  // be no merge commit to look at.
  repo.commit_file("side.txt", "s\n", "side");
  repo.git("checkout -q main");
  repo.commit_file("main.txt", "m\n", "main");
  repo.git("merge -q --no-edit side");
  platform::CancelToken cancel;

  auto root_paths = load_changed_paths(repo.path(), root, settings(), cancel);
  ASSERT_TRUE(root_paths) << describe(root_paths.error());
  EXPECT_EQ(root_paths->commit, root);
  // A root commit has no parent to compare with, so its whole tree is listed, down to the files in
  // nested directories.
  EXPECT_EQ(names(*root_paths), (std::vector<std::string>{"dir/b.txt", "dir/sub/deep.txt", "top.txt"}));

  auto renamed = load_changed_paths(repo.path(), rename, settings(), cancel);
  ASSERT_TRUE(renamed) << describe(renamed.error());
  // A rename is listed once, under its new name; old.txt does not appear.
  EXPECT_EQ(names(*renamed), (std::vector<std::string>{"new.txt"}));

  // A merge is compared with its first parent: only what the side branch brought in.
  auto merge = load_changed_paths(repo.path(), "HEAD", settings(), cancel);
  ASSERT_TRUE(merge) << describe(merge.error());
  // The result carries the revision as it was asked for, not the id it stands for.
  EXPECT_EQ(merge->commit, "HEAD");
  // main.txt is already in the first parent, so it is not a change of the merge.
  EXPECT_EQ(names(*merge), (std::vector<std::string>{"side.txt"}));
}

TEST(ChangedPaths, OptionLikeRevisionCreatesNoFile) {
  test::GitRepo repo;
  repo.commit_file("a.txt", "a\n", "one");
  const std::string target = (repo.dir() / "leaked.txt").string();
  platform::CancelToken cancel;
  // Git has an --output option that writes the diff to a file. If the revision were read as an
  // option, the target would exist after this call.
  auto changed = load_changed_paths(repo.path(), "--output=" + target, settings(), cancel);
  ASSERT_FALSE(changed);
  EXPECT_FALSE(std::filesystem::exists(target));
  // The failure is that of a Git command, not of output that could not be read.
  EXPECT_EQ(history_failure(changed.error()).kind, LoadFailureKind::Command);
}

}  // namespace
}  // namespace ovix::git::history
