/*
 * Checks that paths are ordered, matched and looked up by their components and not as plain
 * strings. split_path serves as the yardstick: two tests take every pair from kOddPaths and
 * compare the answers of compare_paths, is_below and is_at_or_below with a plain walk over the
 * split components. The other tests pin single cases by hand, among them the splitting itself, on
 * which the yardstick rests.
 */
#include "git/path_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

namespace ovix::git {
namespace {

TEST(PathOrder, SortsComponentWiseWithByteWiseComponents) {
  std::vector<std::string> paths{"a-b", "b", "a/b", "a", "a/b/c", "a.txt", "A", "a/B", "\xc3\xa9", "a b"};
  std::sort(paths.begin(), paths.end(), PathLess{});
  // "a/b" comes before "a b" although a space is a smaller byte than a slash, because the
  // component "a" is a prefix of "a b". Then space, '-' and '.' follow in byte order (0x20, 0x2d,
  // 0x2e). Bytes count as unsigned, so 0xc3 sorts after the letters.
  EXPECT_EQ(paths, (std::vector<std::string>{"A", "a", "a/B", "a/b", "a/b/c", "a b", "a-b", "a.txt", "b", "\xc3\xa9"}));
}

TEST(PathOrder, IgnoresEmptyAndDotComponents) {
  EXPECT_TRUE(paths_equal("a/./b", "a/b"));
  EXPECT_TRUE(paths_equal("a//b/", "a/b"));
  EXPECT_FALSE(paths_equal("a/b", "a/bc"));
  // The empty piece between the slashes, the dot and the piece after the last slash all vanish.
  EXPECT_EQ(split_path("a//./b/"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(path_depth("a/./b/c"), 3u);
  // An empty path has no components, not one empty component.
  EXPECT_EQ(path_depth(""), 0u);
}

// Paths with odd components among plain ones: empty, `.` and `..` components, leading and
// trailing separators, bytes that are not text.
const std::vector<std::string> kOddPaths{"a",
                                         "a/b",
                                         "a/b/c",
                                         "a.b",
                                         "a-b",
                                         "ab",
                                         "a/bc",
                                         "a/b.c",
                                         "a//b",
                                         "a/./b",
                                         "./a/b",
                                         "a/b/",
                                         "/a/b",
                                         "a/.b",
                                         "a/..",
                                         "a/b/./c/",
                                         "a/b//c",
                                         "a/b c",
                                         "\xc3\xa9/x",
                                         "\xc3/x",
                                         "\xff",
                                         "",
                                         ".",
                                         "/",
                                         "a/",
                                         "a./b",
                                         "a/b.",
                                         "a/b/c/d",
                                         "a/bb/c",
                                         "a/b/cc",
                                         "b",
                                         "B/a",
                                         "a/.",
                                         "a//",
                                         "a/./",
                                         "a/./.",
                                         "a\x01"
                                         "b",
                                         "a/./z",
                                         "a/c",
                                         "./z",
                                         "z",
                                         "a/.z",
                                         "a/z/."};

// Paths that share leading bytes are compared from the slash before their first difference; that
// must order every pair as a walk of all their components does, odd components included.
TEST(PathOrder, ComparingFromTheFirstDifferenceAgreesWithAWalkOfEveryComponent) {
  for (const auto& a : kOddPaths) {
    for (const auto& b : kOddPaths) {
      // "a/./z" and "a/.z" show why the raw bytes at the first difference are not enough. They
      // part at '/' against 'z', which would put "a/./z" first, but the components there are "z"
      // and ".z", so it belongs second.
      const auto ca = split_path(a), cb = split_path(b);
      // Spellings of the same path, such as "a/b" and "a//b", must compare as equal and not merely
      // as neighbours.
      const auto expected = std::lexicographical_compare_three_way(ca.begin(), ca.end(), cb.begin(), cb.end());
      EXPECT_EQ(compare_paths(a, b), expected) << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
  }
}

TEST(PathOrder, ParentsAndLeadingComponentsKeepTheOriginalBytes) {
  EXPECT_EQ(parent_path("a/b/c.txt"), "a/b");
  // The dot component is dropped together with the separator, so the parent is "a" and not "a/.".
  EXPECT_EQ(parent_path("a/./b"), "a");
  EXPECT_EQ(parent_path("top"), "");
  EXPECT_EQ(parent_path(""), "");
  EXPECT_EQ(leading_components("a/b/c", 1), "a");
  EXPECT_EQ(leading_components("a/b/c", 2), "a/b");
  // A count above the depth gives the whole path.
  EXPECT_EQ(leading_components("a/b/c", 5), "a/b/c");
}

// A folder whose bytes and a separator start a path is answered without a walk; that must agree
// with one.
TEST(PathOrder, BelowAgreesWithAWalkOfEveryComponent) {
  for (const auto& folder : kOddPaths) {
    for (const auto& path : kOddPaths) {
      const auto cf = split_path(folder), cp = split_path(path);
      // The size check comes first because std::equal reads as many components from the path as
      // the folder has. A folder without components, such as "", is a prefix of every path.
      const bool prefix = cf.size() <= cp.size() && std::equal(cf.begin(), cf.end(), cp.begin());
      EXPECT_EQ(is_at_or_below(folder, path), prefix)
          << testing::PrintToString(folder) << " over " << testing::PrintToString(path);
      // Being below takes at least one more component: "a/." is at "a" but not below it.
      EXPECT_EQ(is_below(folder, path), prefix && cf.size() < cp.size())
          << testing::PrintToString(folder) << " over " << testing::PrintToString(path);
    }
  }
}

TEST(PathOrder, BelowIsAProperComponentPrefix) {
  EXPECT_TRUE(is_below("a", "a/b"));
  EXPECT_TRUE(is_below("a", "a/b/c"));
  EXPECT_FALSE(is_below("a", "a"));
  // "ab" and "a-b/c" begin with the byte of "a", but their first component is a different one.
  EXPECT_FALSE(is_below("a", "ab"));
  EXPECT_FALSE(is_below("a", "a-b/c"));
  EXPECT_TRUE(is_at_or_below("a", "a"));
  EXPECT_FALSE(is_at_or_below("a/b", "a"));
  EXPECT_TRUE(are_siblings("a/x", "a/y"));
  // Two top-level names share the empty parent, so they are siblings.
  EXPECT_TRUE(are_siblings("x", "y"));
  EXPECT_FALSE(are_siblings("a/x", "b/x"));
  EXPECT_FALSE(are_siblings("a/x", "a/x/y"));
}

TEST(PathOrder, MapsLookUpComponentWise) {
  // By plain bytes "a-b" would come before "a/b", since '-' is 0x2d and '/' is 0x2f; here "a/b"
  // directly follows "a".
  PathMap<int> map{{"a/b", 1}, {"a-b", 2}, {"a", 3}};
  EXPECT_EQ(map.begin()->first, "a");
  EXPECT_EQ(std::next(map.begin())->first, "a/b");
  // Lookup takes a string view or a filesystem path as well, and another spelling of a key finds
  // the same entry.
  EXPECT_TRUE(map.contains(std::string_view("a/./b")));
  EXPECT_EQ(map.find(std::filesystem::path("a-b"))->second, 2);
}

}  // namespace
}  // namespace ovix::git
