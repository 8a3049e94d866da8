// Path lists are ordered component by component and refuse anything that could leave the
// worktree, naming the first such path in that order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "git/identity/relative_path.hpp"
#include "git/identity/worktree_entry.hpp"

namespace ovix::git::identity {
namespace {

using namespace std::string_literals;

std::vector<std::filesystem::path> as_paths(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

std::vector<std::string> as_texts(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::string> texts;
  for (const auto& p : paths) texts.push_back(p.native());
  return texts;
}

TEST(NormalizePaths, SortsByComponentAndDropsRepeats) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"b", "a", "b"}, {"a", "b"}},
      {{}, {}},
      // Byte order would put "a-b" and "a.b" before "a/b"; a component ends at the slash.
      {{"a.b", "a-b", "a/b", "a", "a/b/c"}, {"a", "a/b", "a/b/c", "a-b", "a.b"}},
      // Bytes compare unsigned: ASCII, then UTF-8 lead bytes, then a stray 0xff.
      {{"\xff", "\xc3\xa9", "z", "Z"}, {"Z", "z", "\xc3\xa9", "\xff"}},
      // The same path written twice over is one path; the first spelling given stays.
      {{"a//b", "a/b", "a/./b", "a/b/"}, {"a//b"}},
      {{"-rf", "*", "dir/*"}, {"*", "-rf", "dir/*"}},
  };
  for (const auto& c : cases) {
    auto got = normalize_paths(as_paths(c.in));
    ASSERT_TRUE(got.has_value()) << got.error().display();
    EXPECT_EQ(as_texts(*got), c.out) << ::testing::PrintToString(c.in);
  }
}

TEST(NormalizePaths, RefusesTheFirstUnsafePathInOrder) {
  struct Case {
    std::vector<std::string> in;
    std::string refused;
  };
  const Case cases[] = {
      {{"b", "", "a"}, ""},
      {{"z", "../x", "a"}, "../x"},
      {{"z", "./a"}, "./a"},
      {{"z", "/etc/passwd"}, "/etc/passwd"},
      {{"z", "."}, "."},
      {{"a/../b", "c"}, "a/../b"},
      {{"a/..", "c"}, "a/.."},
      // A root sorts before ".", "." before "..", and those before any name.
      {{"../x", "./a", "/abs", "a"}, "/abs"},
      {{"../x", "./a", "b"}, "./a"},
      {{"b/..", "a/.."}, "a/.."},
      // A NUL byte would cut the path short where the system reads it.
      {{"ok", "a\0b"s}, "a\0b"s},
  };
  for (const auto& c : cases) {
    auto got = normalize_paths(as_paths(c.in));
    ASSERT_FALSE(got.has_value()) << ::testing::PrintToString(c.in);
    ASSERT_EQ(got.error().kind(), WorktreePathError::Kind::UnsafePath);
    EXPECT_EQ(got.error().display(), "mutation path is not a safe repository-relative path: '" + c.refused + "'");
  }
}

TEST(NormalizePaths, UnsafeTextShowsBytesThatAreNotUtf8AsReplacement) {
  auto got = normalize_paths(as_paths({"../n\xff"}));
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().display(), "mutation path is not a safe repository-relative path: '../n\xef\xbf\xbd'");
}

TEST(WorktreeEntry, ComparesPathsByComponentAndEverythingElseExactly) {
  WorktreeEntry base{"a/b", WorktreeEntryKind::File, "x"};
  EXPECT_EQ(base, (WorktreeEntry{"a//b", WorktreeEntryKind::File, "x"}));
  EXPECT_NE(base, (WorktreeEntry{"a/c", WorktreeEntryKind::File, "x"}));
  EXPECT_NE(base, (WorktreeEntry{"a/b", WorktreeEntryKind::Symlink, "x"}));
  EXPECT_NE(base, (WorktreeEntry{"a/b", WorktreeEntryKind::File, "x\0"s}));
}

}  // namespace
}  // namespace ovix::git::identity
