// The index part read both ways, Git selecting the paths and one whole-index listing selected
// here, against real Git: the bytes must be the same for every kind of path.
#include "git/identity/index_listing.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "git/identity/index_identity.hpp"
#include "git/identity/relative_path.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"

namespace ovix::git::identity {
namespace {

using namespace std::chrono_literals;

GitSettings settings() { return GitSettings{"git", 30s, 64 * 1024 * 1024, 64 * 1024}; }

// Files and folders, names Git would read as pathspec magic, a removed file, a conflict with
// three stages, a submodule and a symbolic link to a folder.
class IndexListingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    repo_ = new test::GitRepo;
    test::GitRepo& repo = *repo_;
    for (const char* name : {"top", "dir/x", "dir/sub/y", "dir-x", "dir.x", "di", "*", "[ab]", "ab*", "abc",
                             ":(glob)*", ":!top", "back\\slash", "with space", "deleted"}) {
      repo.dir().write(name, name);
    }
    repo.sh("printf t > \"$(printf 'tab\\tname')\" && ln -s dir link");
    repo.commit_file("conf", "base\n", "base");
    repo.sh("git checkout -q -b other && printf 'theirs\\n' > conf && git commit -qam theirs && git checkout -q main"
            " && printf 'ours\\n' > conf && git commit -qam ours && (git merge -q other >/dev/null 2>&1 || true)");
    repo.sh("rm deleted");
    inner_ = new test::GitRepo;
    inner_->commit_file("inner", "i", "inner");
    repo.sh("git -c protocol.file.allow=always submodule -q add " + inner_->path().native() + " sub");
  }
  static void TearDownTestSuite() {
    delete repo_;
    delete inner_;
  }

  static std::string listing(std::span<const std::filesystem::path> paths, IndexListing form) {
    auto got = read_index_listing(repo_->path(), paths, form, settings(), {});
    if (!got) {
      ADD_FAILURE() << got.error().display();
      return {};
    }
    return *got;
  }

  static test::GitRepo* repo_;
  static test::GitRepo* inner_;
};

test::GitRepo* IndexListingTest::repo_ = nullptr;
test::GitRepo* IndexListingTest::inner_ = nullptr;

TEST_F(IndexListingTest, BothFormsGiveGitsBytes) {
  struct Case {
    std::vector<std::filesystem::path> paths;
    bool selected_here;  // false: the whole-index form leaves these to Git
    std::size_t records;
  };
  const Case cases[] = {
      {{"top"}, true, 1},
      {{"dir"}, true, 2},
      {{"dir/sub"}, true, 1},
      {{"di"}, true, 1},  // not the folder "dir"
      {{"dir-x", "dir.x", "dir/x"}, true, 3},
      {{"*"}, true, 1},
      {{"[ab]", "ab*", ":(glob)*", ":!top"}, true, 4},
      {{"back\\slash", "with space", "tab\tname"}, true, 3},
      {{"deleted", "gone", "gone/x"}, true, 1},
      {{"conf"}, true, 3},
      {{"sub", "link"}, true, 2},
      {{"link/x", "top/x"}, true, 0},
      {{"top/x", "top/y"}, true, 0},         // below a file
      {{"dir/sub/y", "dir/sub/z"}, true, 1},  // below a common folder
      {{"sub/a/b", "sub/a/c"}, false, 0},     // below a submodule
      {{"sub/inner"}, false, 0},
      {{"dir/"}, false, 2},
      {{"dir//sub", "dir/./x"}, false, 2},
      {{}, true, 22},
  };
  auto whole = listing({}, IndexListing::PerPath);
  for (const auto& c : cases) {
    auto paths = normalize_paths(c.paths);
    ASSERT_TRUE(paths.has_value());
    std::string shown;
    for (const auto& p : *paths) shown += p.native() + " | ";
    SCOPED_TRACE(shown);
    std::string per_path = listing(*paths, IndexListing::PerPath);
    EXPECT_EQ(static_cast<std::size_t>(std::count(per_path.begin(), per_path.end(), '\0')), c.records);
    EXPECT_EQ(listing(*paths, IndexListing::WholeIndex), per_path);
    auto selected = select_index_records(whole, *paths);
    EXPECT_EQ(selected.has_value(), c.selected_here);
    if (selected) {
      EXPECT_EQ(*selected, per_path);
    }
  }
}

TEST_F(IndexListingTest, ListingThatIsNotRecordsIsLeftToGit) {
  const std::filesystem::path top[] = {"top"};
  EXPECT_EQ(select_index_records("100644 " + std::string(40, 'a') + " 0\ttop", top), std::nullopt);
  EXPECT_EQ(select_index_records(std::string("no tab here") + '\0', top), std::nullopt);
}

// Many paths take the whole-index form; the identity is the one Git's own selection gives.
TEST(IndexListingMany, IdentityOfManyPathsEqualsGitsSelection) {
  test::GitRepo repo;
  repo.sh("mkdir many && for i in $(seq 1 800); do echo $i > many/f$i; done && git add many && rm many/f7");
  std::vector<std::filesystem::path> paths;
  for (int i = 1; i <= 900; ++i) {
    if (i % 3 != 0) paths.emplace_back("many/f" + std::to_string(i));
  }
  ASSERT_EQ(index_listing_for(paths.size()), IndexListing::WholeIndex);
  auto identity = read_index_identity(repo.path(), paths, settings(), {});
  ASSERT_TRUE(identity.has_value()) << identity.error().display();
  auto normalized = normalize_paths(paths).value();
  auto per_path = read_index_listing(repo.path(), normalized, IndexListing::PerPath, settings(), {});
  ASSERT_TRUE(per_path.has_value());
  EXPECT_EQ(identity->index, *per_path);
  EXPECT_EQ(std::count(identity->index.begin(), identity->index.end(), '\0'), 534);
}

}  // namespace
}  // namespace ovix::git::identity
