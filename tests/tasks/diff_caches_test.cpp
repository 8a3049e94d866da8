// The bounded least-recently-used cache of the diff stages and the keys it is used with.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tasks/diff_caches.hpp"

namespace ovix::tasks {
namespace {

using Cache = BoundedCache<int, std::string>;

std::shared_ptr<const std::string> value(const std::string& text) { return std::make_shared<const std::string>(text); }

void fill(Cache& cache, int count) {
  for (int key = 0; key < count; ++key) cache.insert(key, value("v" + std::to_string(key)));
}

TEST(BoundedCache, SeventeenthKeyEvictsTheLeastRecentlyUsed) {
  Cache cache;
  fill(cache, 16);
  cache.insert(16, value("v16"));
  EXPECT_EQ(cache.size(), 16u);
  EXPECT_FALSE(cache.contains(0));
  EXPECT_TRUE(cache.contains(1));
  EXPECT_EQ(cache.order().back(), 16);
}

TEST(BoundedCache, AHitIsNotTheOneEvicted) {
  Cache cache;
  fill(cache, 16);
  ASSERT_TRUE(cache.get(0).has_value());
  EXPECT_EQ(**cache.get(0), "v0");
  cache.insert(16, value("v16"));
  EXPECT_TRUE(cache.contains(0));
  EXPECT_FALSE(cache.contains(1));
  EXPECT_EQ(cache.order().front(), 2);
}

TEST(BoundedCache, ReplacingInAFullCacheEvictsNothing) {
  Cache cache;
  fill(cache, 16);
  cache.insert(5, value("new"));
  EXPECT_EQ(cache.size(), 16u);
  for (int key = 0; key < 16; ++key) EXPECT_TRUE(cache.contains(key)) << key;
  EXPECT_EQ(cache.order().size(), 16u);
  EXPECT_EQ(cache.order().back(), 5);
  EXPECT_EQ(**cache.get(5), "new");
}

TEST(BoundedCache, AMissChangesNothing) {
  Cache cache;
  fill(cache, 3);
  const auto before = cache.order();
  EXPECT_FALSE(cache.get(99).has_value());
  EXPECT_EQ(cache.order(), before);
  EXPECT_EQ(cache.size(), 3u);
}

TEST(BoundedCache, AnEvictedValueStillHeldStaysUsable) {
  Cache cache;
  fill(cache, 16);
  const auto held = *cache.get(3);
  for (int key = 16; key < 40; ++key) cache.insert(key, value("x"));
  EXPECT_FALSE(cache.contains(3));
  EXPECT_EQ(*held, "v3");
  EXPECT_EQ(held.use_count(), 1);
}

// Keys differing in any one field are different entries: the repository bytes, the request, the
// context generation, a file fingerprint, and each presentation option.
TEST(BoundedCache, KeysDifferInEveryField) {
  diff::DiffCacheKey base{"/r", {{"a.txt"}, {git::diff::DiffTarget::Worktree{}}, 3, false}, 1};
  BoundedCache<diff::DiffCacheKey, int> diffs;
  auto other = base;
  other.repository = "/r/";
  auto other_request = base;
  other_request.request.ignore_whitespace = true;
  auto other_generation = base;
  other_generation.context_generation = 2;
  diffs.insert(base, std::make_shared<const int>(0));
  for (const auto& key : {other, other_request, other_generation}) EXPECT_FALSE(diffs.get(key).has_value());
  EXPECT_TRUE(diffs.get(base).has_value());

  BoundedCache<diff::PresentationOptions, int, PresentationKeyHash> rows;
  diff::SyntaxCacheKey syntax{base, {{7, std::nullopt, 1, 2}}};
  rows.insert({syntax, false, false}, std::make_shared<const int>(1));
  EXPECT_FALSE(rows.get({syntax, true, false}).has_value());
  EXPECT_FALSE(rows.get({syntax, false, true}).has_value());
  auto changed = syntax;
  changed.files[0].new_fingerprint = 3;
  EXPECT_FALSE(rows.get({changed, false, false}).has_value());
  EXPECT_TRUE(rows.get({syntax, false, false}).has_value());
}

}  // namespace
}  // namespace ovix::tasks
