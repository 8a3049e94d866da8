/*
 * Checks a list whose copies share one block of elements until somebody calls edit(). Reads go
 * straight to the shared block, while edit() first gives a list its own copy if another holder
 * exists. Comparing data() pointers is how the tests tell sharing from copying, since equal
 * contents would look the same either way.
 */
#include "app/shared_list.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace ovix::app {
namespace {

using Names = SharedList<std::string>;

TEST(SharedList, CopiesShareTheElementsAndAnEditCopiesThemFirst) {
  Names original = std::vector<std::string>{"main", "topic"};
  const Names copy = original;
  EXPECT_EQ(copy.data(), original.data());

  original.edit().push_back("fix");
  EXPECT_NE(copy.data(), original.data());
  EXPECT_EQ(copy, (std::vector<std::string>{"main", "topic"}));
  EXPECT_EQ(original, (std::vector<std::string>{"main", "topic", "fix"}));

  // The only holder edits in place.
  const std::string* before = original.data();
  // The copy went its own way at the first edit, so this list is now the sole holder and its
  // address must not change.
  original.edit()[0] = "trunk";
  EXPECT_EQ(original.data(), before);
  EXPECT_EQ(original.front(), "trunk");

  // An empty list has no storage to share; its first edit makes some.
  Names empty;
  const Names empty_copy = empty;
  empty.edit().push_back("new");
  EXPECT_TRUE(empty_copy.empty());
  EXPECT_EQ(empty.size(), 1u);
}

TEST(SharedList, ReadsLikeTheVectorItHolds) {
  const std::vector<std::string> names{"a", "b", "c"};
  const Names list = names;
  const Names braced = {"a", "b", "c"};
  EXPECT_EQ(list, braced);
  // Comparison goes by contents: lists built separately are equal, and a default list equals one
  // made from an empty vector.
  EXPECT_NE(list, Names{});
  EXPECT_EQ(Names{}, Names(std::vector<std::string>{}));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], "b");
  EXPECT_EQ(list.back(), "c");
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), names);
  // Both conversions refer to the list's own storage, as the equal addresses show, so neither
  // copies the elements.
  const std::span<const std::string> span = list;
  EXPECT_EQ(span.data(), list.data());
  const std::vector<std::string>& vector = list;
  EXPECT_EQ(vector.data(), list.data());
  EXPECT_TRUE(Names{}.empty());
  // The body runs only if an empty list yields an element, and then it fails the test.
  for (const auto& name : Names{}) ADD_FAILURE() << name;
}

}  // namespace
}  // namespace ovix::app
