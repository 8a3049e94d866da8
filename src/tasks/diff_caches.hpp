#pragma once

// The caches of the diff preparation job: one per stage (acquired diff, prepared syntax, display
// rows), each keeping its 16 most recently used results within a byte budget, all three behind
// one breakable lock. The lock is taken for a single lookup or insert and never held across stage
// work (sizes are worked out before it is taken).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "diff/cache_keys.hpp"
#include "diff/prepared_diff.hpp"
#include "diff/presentation.hpp"
#include "git/diff/exact_diff.hpp"
#include "platform/breakable_lock.hpp"

namespace ovix::tasks {

// Entries each cache keeps at most.
inline constexpr std::size_t kDiffCacheCapacity = 16;
// Bytes each cache keeps at most (tasks::cached_bytes of its values): a few large diffs must not
// keep hundreds of megabytes alive.
inline constexpr std::size_t kDiffCacheBudget = std::size_t{64} * 1024 * 1024;

// The presentation key hashed through the syntax key's own writer and the two option bytes, so it
// agrees with PresentationOptions' equality.
struct PresentationKeyHash {
  std::size_t operator()(const diff::PresentationOptions& key) const {
    git::diff::StableHasher hasher;
    diff::hash_into(hasher, key.key);
    hasher.write_bool(key.intraline);
    hasher.write_bool(key.whole_file);
    return hasher.finish();
  }
};

// A least-recently-used map of shared immutable values, bounded by entry count and by the sum of
// the sizes its callers give. Not synchronised: callers hold the lock.
template <class Key, class Value, class Hash = std::hash<Key>>
class BoundedCache {
 public:
  using Shared = std::shared_ptr<const Value>;

  explicit BoundedCache(std::size_t budget = kDiffCacheBudget) : budget_(budget) {}

  // The stored value, its key now the most recently used; a miss changes nothing.
  std::optional<Shared> get(const Key& key) {
    const auto found = map_.find(key);
    if (found == map_.end()) return std::nullopt;
    Shared value = found->second.value;
    forget(key);
    order_.push_back(key);
    return value;
  }

  // Stores `value` of `bytes` under `key` as the most recently used, replacing what the key held.
  // The least recently used entries leave while 16 or more other keys are held or the sizes would
  // pass the budget. A value larger than the whole budget is not stored (the key's old value
  // leaves all the same), so its caller keeps the only reference.
  void insert(const Key& key, Shared value, std::size_t bytes) {
    erase(key);
    if (bytes > budget_) return;
    while (!order_.empty() && (map_.size() >= kDiffCacheCapacity || bytes > budget_ - bytes_)) {
      const Key oldest = order_.front();
      erase(oldest);
    }
    order_.push_back(key);
    map_.insert_or_assign(key, Entry{std::move(value), bytes});
    bytes_ += bytes;
  }

  std::size_t size() const { return map_.size(); }
  // The sum of the stored values' sizes.
  std::size_t bytes() const { return bytes_; }
  bool contains(const Key& key) const { return map_.contains(key); }
  // Keys from least to most recently used.
  const std::deque<Key>& order() const { return order_; }

 private:
  struct Entry {
    Shared value;
    std::size_t bytes = 0;
  };

  void erase(const Key& key) {
    const auto found = map_.find(key);
    if (found == map_.end()) return;
    bytes_ -= found->second.bytes;
    map_.erase(found);
    forget(key);
  }

  void forget(const Key& key) {
    for (auto it = order_.begin(); it != order_.end(); ++it) {
      if (*it == key) {
        order_.erase(it);
        return;
      }
    }
  }

  std::unordered_map<Key, Entry, Hash> map_;
  std::deque<Key> order_;
  std::size_t budget_;
  std::size_t bytes_ = 0;
};

struct DiffCaches {
  BoundedCache<diff::DiffCacheKey, git::diff::ExactDiff> diffs;
  BoundedCache<diff::SyntaxCacheKey, diff::PreparedDiff> syntax;
  BoundedCache<diff::PresentationOptions, diff::DiffPresentation, PresentationKeyHash> presentations;
};

// One instance for the whole run, shared by the diff slot and every diff job.
using SharedDiffCaches = std::shared_ptr<platform::BreakableLock<DiffCaches>>;

inline SharedDiffCaches make_diff_caches() { return std::make_shared<platform::BreakableLock<DiffCaches>>(); }

}  // namespace ovix::tasks
