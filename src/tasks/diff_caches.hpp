#pragma once

// The caches of the diff preparation job: one per stage (acquired diff, prepared syntax, display
// rows), each keeping its 16 most recently used results, all three behind one breakable lock. The
// lock is taken for a single lookup or insert and never held across stage work.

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

// Entries each cache keeps; it counts entries, not bytes.
inline constexpr std::size_t kDiffCacheCapacity = 16;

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

// A least-recently-used map of shared immutable values. Not synchronised: callers hold the lock.
template <class Key, class Value, class Hash = std::hash<Key>>
class BoundedCache {
 public:
  using Shared = std::shared_ptr<const Value>;

  // The stored value, its key now the most recently used; a miss changes nothing.
  std::optional<Shared> get(const Key& key) {
    const auto found = map_.find(key);
    if (found == map_.end()) return std::nullopt;
    Shared value = found->second;
    forget(key);
    order_.push_back(key);
    return value;
  }

  // Stores `value` under `key` as the most recently used. A present key is replaced without
  // evicting anything; otherwise the least recently used entries leave while 16 or more are held.
  void insert(const Key& key, Shared value) {
    if (map_.contains(key)) forget(key);
    while (map_.size() >= kDiffCacheCapacity && !map_.contains(key) && !order_.empty()) {
      map_.erase(order_.front());
      order_.pop_front();
    }
    order_.push_back(key);
    map_.insert_or_assign(key, std::move(value));
  }

  std::size_t size() const { return map_.size(); }
  bool contains(const Key& key) const { return map_.contains(key); }
  // Keys from least to most recently used.
  const std::deque<Key>& order() const { return order_; }

 private:
  void forget(const Key& key) {
    for (auto it = order_.begin(); it != order_.end(); ++it) {
      if (*it == key) {
        order_.erase(it);
        return;
      }
    }
  }

  std::unordered_map<Key, Shared, Hash> map_;
  std::deque<Key> order_;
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
