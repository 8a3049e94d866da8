/*
 * Holds FlatPathMap to the behaviour of the ordered PathMap. The first test fills it out of order
 * and checks order, duplicates and lookups; the second runs the same searches on both maps and
 * compares the positions.
 */
#include "git/flat_path_map.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ovix::git {
namespace {

std::vector<std::string> keys_of(const FlatPathMap<int>& map) {
  std::vector<std::string> keys;
  for (const auto& [path, value] : map) keys.push_back(path.string());
  return keys;
}

TEST(FlatPathMap, KeepsThePathOrderWhereverEntriesGoIn) {
  FlatPathMap<int> map;
  for (const char* path : {"a-b", "a/b/c", "b", "a", "a/b"}) map.emplace(path, 0);
  // Paths are compared part by part, so "a/b" comes before "a-b", although '-' is the smaller
  // byte.
  EXPECT_EQ(keys_of(map), (std::vector<std::string>{"a", "a/b", "a/b/c", "a-b", "b"}));

  // The first value of a path stays, as in the ordered map; the equal spelling finds it.
  EXPECT_FALSE(map.emplace("a//b/", 7).second);
  EXPECT_EQ(map.at("a/./b"), 0);
  map.insert_or_assign("a/b", 5);
  EXPECT_EQ(map.at("a/b"), 5);
  EXPECT_EQ(map.size(), 5u);
  EXPECT_THROW(map.at("c"), std::out_of_range);
}

TEST(FlatPathMap, SearchesLikeTheOrderedMap) {
  const FlatPathMap<int> map{{"a", 1}, {"a/b", 2}, {"a-b", 3}, {"c", 4}};
  const PathMap<int> tree{{"a", 1}, {"a/b", 2}, {"a-b", 3}, {"c", 4}};
  // The keys fall before the first entry, on entries, between them and after the last.
  for (const char* key : {"", "a", "a/a", "a/b", "a/b/c", "a-a", "a-b", "b", "c", "d"}) {
    SCOPED_TRACE(key);
    // Iterators of two different maps cannot be compared, but their distances from the beginning
    // can.
    auto position = [](const auto& m, auto it) { return std::distance(m.begin(), it); };
    EXPECT_EQ(position(map, map.lower_bound(key)), position(tree, tree.lower_bound(key)));
    EXPECT_EQ(position(map, map.upper_bound(key)), position(tree, tree.upper_bound(key)));
    EXPECT_EQ(position(map, map.find(key)), position(tree, tree.find(key)));
    EXPECT_EQ(map.contains(key), tree.contains(key));
  }
}

}  // namespace
}  // namespace ovix::git
