// The shared-bytes path: what it keeps, how copies share and release the bytes, and how it
// compares.
#include "git/repo_path.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "git/path_order.hpp"

namespace ovix::git {
namespace {

TEST(RepoPath, KeepsTheBytesAsGiven) {
  for (std::string bytes : {std::string("a"), std::string("dir//x/./y/"), std::string("t\tab\nnl \xff"),
                            std::string(5000, 'z'), std::string("nul\0inside", 10)}) {
    RepoPath path(bytes);
    EXPECT_EQ(path.native(), bytes);
    EXPECT_EQ(path.string(), bytes);
    EXPECT_EQ(path.path().native(), bytes);
    EXPECT_EQ(path.c_str()[bytes.size()], '\0');
    EXPECT_FALSE(path.empty());
  }
  RepoPath none;
  EXPECT_TRUE(none.empty());
  EXPECT_STREQ(none.c_str(), "");
  EXPECT_EQ(none, RepoPath(""));
}

TEST(RepoPath, CopiesShareAndOutliveEachOther) {
  std::vector<RepoPath> copies;
  {
    RepoPath original(std::string(100, 'p'));
    for (int i = 0; i < 4; ++i) copies.push_back(original);
    RepoPath moved = std::move(copies[0]);
    EXPECT_TRUE(copies[0].empty());
    copies[0] = moved;
    copies[1] = copies[1];  // self-assignment keeps the bytes
    copies[2] = std::move(copies[2]);
    copies[3] = RepoPath("other");
  }
  EXPECT_EQ(copies[0].native(), std::string(100, 'p'));
  EXPECT_EQ(copies[1].native(), std::string(100, 'p'));
  EXPECT_EQ(copies[2].native(), std::string(100, 'p'));
  EXPECT_EQ(copies[0].c_str(), copies[1].c_str());  // one block
  EXPECT_EQ(copies[3].native(), "other");
}

// Render snapshots share contexts across threads: copies made and dropped concurrently must
// neither free the bytes early nor leak them (the sanitizer build checks both).
TEST(RepoPath, ConcurrentCopiesOfOnePath) {
  const RepoPath shared(std::string(64, 's'));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        RepoPath copy = shared;
        RepoPath other;
        other = copy;
        if (other.native().size() != 64) std::abort();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared.native(), std::string(64, 's'));
}

TEST(RepoPath, EqualityIsThePathOrders) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"a/b", "a/b", true}, {"a//b", "a/b", true}, {"a/./b/", "a/b", true},
      {"a/b", "a-b", false}, {"a", "a/b", false}, {"A", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RepoPath(c.a) == RepoPath(c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(RepoPath(c.a) == RepoPath(c.b), paths_equal(c.a, c.b)) << c.a << " " << c.b;
  }
  PathSet set{"a-b", "a/b", "a"};
  EXPECT_EQ(std::vector<RepoPath>(set.begin(), set.end()), (std::vector<RepoPath>{"a", "a/b", "a-b"}));
}

}  // namespace
}  // namespace ovix::git
