// The bounded least-recently-used cache of the diff stages, its byte budget, the sizes it is given
// and the keys it is used with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tasks/diff_cache_bytes.hpp"
#include "tasks/diff_caches.hpp"

namespace ovix::tasks {
namespace {

using Cache = BoundedCache<int, std::string>;

std::shared_ptr<const std::string> value(const std::string& text) { return std::make_shared<const std::string>(text); }

void fill(Cache& cache, int count) {
  for (int key = 0; key < count; ++key) cache.insert(key, value("v" + std::to_string(key)), 1);
}

TEST(BoundedCache, SeventeenthKeyEvictsTheLeastRecentlyUsed) {
  Cache cache;
  fill(cache, 16);
  cache.insert(16, value("v16"), 1);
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
  cache.insert(16, value("v16"), 1);
  EXPECT_TRUE(cache.contains(0));
  EXPECT_FALSE(cache.contains(1));
  EXPECT_EQ(cache.order().front(), 2);
}

TEST(BoundedCache, ReplacingInAFullCacheEvictsNothing) {
  Cache cache;
  fill(cache, 16);
  cache.insert(5, value("new"), 1);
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
  for (int key = 16; key < 40; ++key) cache.insert(key, value("x"), 1);
  EXPECT_FALSE(cache.contains(3));
  EXPECT_EQ(*held, "v3");
  EXPECT_EQ(held.use_count(), 1);
}

// Each step inserts one value of the given size into a cache of 100 bytes; the oldest leave until
// the newest fits, a value larger than the whole budget is not kept, and a replaced key counts
// only its new size.
TEST(BoundedCache, TheByteBudgetEvictsOldestFirstAndKeepsNoValueLargerThanItself) {
  struct Step {
    int key;
    std::size_t bytes;
    std::vector<int> order_after;  // least recently used first
    std::size_t bytes_after;
  };
  const std::vector<Step> steps{
      {0, 30, {0}, 30},        // fits
      {1, 30, {0, 1}, 60},     // fits
      {2, 30, {0, 1, 2}, 90},  // fits
      {3, 50, {2, 3}, 80},     // 0 and 1 leave: with 0 gone alone 110 would still pass 100
      {4, 101, {2, 3}, 80},    // larger than the budget: not kept, nothing evicted for it
      {3, 10, {2, 3}, 40},     // a replaced key counts its new size
      {5, 100, {5}, 100},      // exactly the budget: kept, alone
      {5, 101, {}, 0},         // the key's stale value leaves even when the new one is not kept
  };
  Cache cache(100);
  for (const auto& step : steps) {
    const auto shown = value("v" + std::to_string(step.key));
    cache.insert(step.key, shown, step.bytes);
    EXPECT_EQ(std::vector<int>(cache.order().begin(), cache.order().end()), step.order_after)
        << "after key " << step.key << " of " << step.bytes << " bytes";
    EXPECT_EQ(cache.bytes(), step.bytes_after) << "after key " << step.key;
    EXPECT_EQ(cache.size(), step.order_after.size());
    EXPECT_EQ(*shown, "v" + std::to_string(step.key));  // the caller's value stays usable
  }
}

TEST(BoundedCache, AHitProtectsItsEntryFromTheBudget) {
  Cache cache(100);
  cache.insert(0, value("a"), 40);
  cache.insert(1, value("b"), 40);
  ASSERT_TRUE(cache.get(0).has_value());
  cache.insert(2, value("c"), 40);
  EXPECT_TRUE(cache.contains(0));
  EXPECT_FALSE(cache.contains(1));
  EXPECT_EQ(cache.bytes(), 80u);
}

// The size of a cached value follows the texts it holds: the patch, every line and every span
// name of an acquired diff, the shared line tables of a prepared one and the rows of a
// presentation, so a large diff fills the budget and a small one does not.
TEST(CachedBytes, FollowTheTextsAValueHolds) {
  const std::string long_text(200, 'x');
  git::diff::ExactDiff small;
  git::diff::ExactDiff large;
  large.patch = std::make_shared<const std::string>(std::size_t{1} << 20, 'p');
  git::diff::DiffFile file;
  git::diff::DiffHunk hunk;
  for (int i = 0; i < 1000; ++i) {
    git::diff::DiffLine line;
    line.text = long_text;
    line.spans.push_back({long_text, 0, 10});
    hunk.lines.push_back(line);
  }
  file.hunks.push_back(hunk);
  large.files.push_back(file);
  EXPECT_LT(cached_bytes(small), 4096u);
  EXPECT_GE(cached_bytes(large), (std::size_t{1} << 20) + 1000 * 2 * long_text.size());

  diff::PreparedDiff prepared{large, {}};
  auto lines = std::make_shared<std::vector<git::diff::LineEntry>>(1000);
  for (auto& line : *lines) line.spans.push_back({long_text, 0, 10});
  prepared.diff.files[0].syntax = git::diff::SyntaxSides{
      {git::diff::SyntaxSide::Lines{std::make_shared<const std::string>(std::size_t{1} << 20, 'c'), lines}}, {}};
  EXPECT_GE(cached_bytes(prepared), cached_bytes(large) + (std::size_t{1} << 20) + 1000 * long_text.size());

  auto rows = std::make_shared<std::vector<diff::DiffRow>>(1000);
  for (auto& row : *rows) row.text = long_text;
  const diff::DiffPresentation presentation{{}, rows, 0};
  EXPECT_GE(cached_bytes(presentation), 1000 * (sizeof(diff::DiffRow) + long_text.size()));
  EXPECT_LT(cached_bytes(diff::DiffPresentation{}), 4096u);
}

// The paths a request lists count where they are held: in the acquired diff's own copy of the
// request and in each stage's key, so a preview of many paths fills the budget like a large diff.
TEST(CachedBytes, CountTheRequestsPaths) {
  git::diff::DiffRequest request{{}, {git::diff::DiffTarget::Worktree{}}, 3, false};
  for (int i = 0; i < 10000; ++i) request.paths.emplace_back("u/00/00/f" + std::to_string(1000000 + i) + ".txt");
  const std::size_t paths = request.paths.size() * (sizeof(std::filesystem::path) + 20);
  git::diff::ExactDiff diff;
  diff.request = request;
  EXPECT_GE(cached_bytes(diff), paths);
  EXPECT_GE(cached_bytes(diff::PreparedDiff{diff, {}}), paths);
  const diff::DiffCacheKey key{"/r", request, 1};
  const diff::SyntaxCacheKey syntax{key, {}};
  EXPECT_GE(key_bytes(key), paths);
  EXPECT_GE(key_bytes(syntax), paths);
  EXPECT_GE(key_bytes(diff::PresentationOptions{syntax, false, false}), paths);
  EXPECT_LT(key_bytes(diff::DiffCacheKey{"/r", {{"u/"}, {git::diff::DiffTarget::Worktree{}}, 3, false}, 1}), 1024u);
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
  diffs.insert(base, std::make_shared<const int>(0), 1);
  for (const auto& key : {other, other_request, other_generation}) EXPECT_FALSE(diffs.get(key).has_value());
  EXPECT_TRUE(diffs.get(base).has_value());

  BoundedCache<diff::PresentationOptions, int, PresentationKeyHash> rows;
  diff::SyntaxCacheKey syntax{base, {{7, std::nullopt, 1, 2}}};
  rows.insert({syntax, false, false}, std::make_shared<const int>(1), 1);
  EXPECT_FALSE(rows.get({syntax, true, false}).has_value());
  EXPECT_FALSE(rows.get({syntax, false, true}).has_value());
  auto changed = syntax;
  changed.files[0].new_fingerprint = 3;
  EXPECT_FALSE(rows.get({changed, false, false}).has_value());
  EXPECT_TRUE(rows.get({syntax, false, false}).has_value());
}

}  // namespace
}  // namespace ovix::tasks
