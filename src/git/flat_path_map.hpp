#pragma once

// A map from repository paths to values held as one array sorted in the path order, for the
// large maps that are built once and then only read (the status map). Reading it steps through
// contiguous memory instead of chasing tree nodes, and building it costs one allocation for the
// array instead of one per entry. It reads like the ordered map: find, lower_bound, iteration in
// path order. Inserting anywhere but at the end moves the later entries; build large maps by
// appending in order or with `from_sorted`. A large array is filled in huge pages
// (platform::HugePageAllocator).

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "git/path_order.hpp"
#include "platform/large_blocks.hpp"

namespace ovix::git {

template <typename T>
class FlatPathMap {
 public:
  using key_type = RepoPath;
  using mapped_type = T;
  using value_type = std::pair<RepoPath, T>;
  using size_type = std::size_t;
  using Entries = platform::HugePageVector<value_type>;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  FlatPathMap() = default;
  // As the ordered map builds from a list: the first of equal paths stays.
  FlatPathMap(std::initializer_list<value_type> items) {
    for (const auto& item : items) emplace(item.first, item.second);
  }

  // Takes entries already in path order with no two equal paths.
  static FlatPathMap from_sorted(Entries entries) {
    FlatPathMap map;
    map.entries_ = std::move(entries);
    return map;
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator cbegin() const { return entries_.cbegin(); }
  const_iterator cend() const { return entries_.cend(); }

  size_type size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  template <typename K>
  iterator lower_bound(const K& key) {
    return entries_.begin() + (std::as_const(*this).lower_bound(key) - entries_.cbegin());
  }
  template <typename K>
  const_iterator lower_bound(const K& key) const {
    const std::string_view bytes = path_view(key);
    return std::partition_point(entries_.begin(), entries_.end(),
                                [&](const value_type& item) { return compare_paths(item.first.native(), bytes) < 0; });
  }
  template <typename K>
  iterator upper_bound(const K& key) {
    return entries_.begin() + (std::as_const(*this).upper_bound(key) - entries_.cbegin());
  }
  template <typename K>
  const_iterator upper_bound(const K& key) const {
    const std::string_view bytes = path_view(key);
    return std::partition_point(entries_.begin(), entries_.end(),
                                [&](const value_type& item) { return compare_paths(item.first.native(), bytes) <= 0; });
  }

  template <typename K>
  iterator find(const K& key) {
    return entries_.begin() + (std::as_const(*this).find(key) - entries_.cbegin());
  }
  template <typename K>
  const_iterator find(const K& key) const {
    const auto found = lower_bound(key);
    return found != entries_.end() && paths_equal(found->first.native(), path_view(key)) ? found : entries_.end();
  }
  template <typename K>
  bool contains(const K& key) const {
    return find(key) != entries_.end();
  }
  template <typename K>
  size_type count(const K& key) const {
    return contains(key) ? 1 : 0;
  }

  template <typename K>
  T& at(const K& key) {
    return const_cast<T&>(std::as_const(*this).at(key));
  }
  template <typename K>
  const T& at(const K& key) const {
    const auto found = find(key);
    if (found == entries_.end()) throw std::out_of_range("FlatPathMap::at");
    return found->second;
  }
  T& operator[](const RepoPath& key) { return try_emplace(key).first->second; }

  // Nothing is replaced when the path is there already. An entry after the last costs no search.
  template <typename... Args>
  std::pair<iterator, bool> try_emplace(RepoPath key, Args&&... args) {
    auto slot = slot_for(key.native());
    if (slot != entries_.end() && paths_equal(slot->first.native(), key.native())) return {slot, false};
    slot = entries_.emplace(slot, std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                            std::forward_as_tuple(std::forward<Args>(args)...));
    return {slot, true};
  }
  // Replaces the value when the path is there already.
  template <typename V>
  std::pair<iterator, bool> insert_or_assign(RepoPath key, V&& value) {
    auto [slot, added] = try_emplace(std::move(key), std::forward<V>(value));
    if (!added) slot->second = std::forward<V>(value);
    return {slot, added};
  }
  template <typename K, typename V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    return try_emplace(RepoPath(std::forward<K>(key)), std::forward<V>(value));
  }
  std::pair<iterator, bool> insert(value_type item) { return try_emplace(std::move(item.first), std::move(item.second)); }

  iterator erase(const_iterator position) { return entries_.erase(position); }
  template <typename K>
  size_type erase(const K& key) {
    const auto found = find(key);
    if (found == entries_.end()) return 0;
    entries_.erase(found);
    return 1;
  }
  void clear() { entries_.clear(); }

  friend bool operator==(const FlatPathMap&, const FlatPathMap&) = default;

 private:
  iterator slot_for(std::string_view key) {
    if (entries_.empty() || compare_paths(entries_.back().first.native(), key) < 0) return entries_.end();
    return lower_bound(key);
  }

  Entries entries_;
};

}  // namespace ovix::git
