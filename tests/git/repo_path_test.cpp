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

// Paths of a load are carved out of an arena's chunks: each keeps its bytes across chunk ends,
// lives on after the arena, and its chunk goes once its last path does (the sanitizer build
// reports a chunk freed early or never).
TEST(RepoPath, PathsCarvedFromAnArenaKeepTheirBytesAndOutliveIt) {
  std::vector<std::string> texts;
  for (int i = 0; i < 6000; ++i) {
    texts.push_back("dir" + std::to_string(i % 97) + "/" + std::string(i % 40, 'n') + std::to_string(i));
  }
  texts.push_back(std::string("nul\0inside", 10));
  texts.push_back(std::string(PathArena::kChunkBytes + 1, 'L'));  // too long for a chunk: a block of its own
  texts.push_back(std::string(PathArena::kChunkBytes - 100, 'M'));
  std::vector<RepoPath> paths;
  std::vector<RepoPath> kept;
  {
    PathArena arena;
    for (const auto& text : texts) paths.emplace_back(text, arena);
    for (std::size_t i = 0; i < paths.size(); i += 7) kept.push_back(paths[i]);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(paths[i].native(), texts[i]) << i;
    EXPECT_EQ(paths[i].c_str()[texts[i].size()], '\0');
    EXPECT_EQ(paths[i], RepoPath(texts[i]));
  }
  // Released from the middle out, most of them before the few kept copies.
  for (std::size_t i = paths.size() / 2; i < paths.size(); ++i) paths[i] = RepoPath();
  for (std::size_t i = 0; i < paths.size() / 2; ++i) paths[i] = RepoPath();
  for (std::size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(kept[k].native(), texts[k * 7]) << k;
  PathArena unused;
  EXPECT_EQ(RepoPath("", unused), RepoPath());
}

// A load's paths are copied and dropped by other threads while its reader still carves more out of
// the same chunk.
TEST(RepoPath, CarvedPathsReleasedOnOtherThreadsWhileTheArenaCarves) {
  PathArena arena;
  std::vector<RepoPath> first;
  for (int i = 0; i < 2000; ++i) first.emplace_back("first/" + std::to_string(i), arena);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = static_cast<std::size_t>(t); i < first.size(); i += 4) {
        RepoPath copy = first[i];
        if (copy.native() != "first/" + std::to_string(i)) std::abort();
      }
    });
  }
  std::vector<RepoPath> second;
  for (int i = 0; i < 2000; ++i) second.emplace_back("second/" + std::to_string(i), arena);
  for (auto& thread : threads) thread.join();
  first.clear();
  for (std::size_t i = 0; i < second.size(); ++i) EXPECT_EQ(second[i].native(), "second/" + std::to_string(i));
}

}  // namespace
}  // namespace ovix::git
