#include "model/path_tree/row_prefix.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>

namespace ovix::model::path_tree {

namespace {

// A path's depth and parent, computed once and compared against many rows.
struct SiblingTest {
  explicit SiblingTest(std::string_view path) : depth(git::path_depth(path)), parent(git::parent_path(path)) {}

  bool matches(const TreeRow& row) const {
    std::string_view other = row.path.native();
    return git::path_depth(other) == depth && git::paths_equal(git::parent_path(other), parent);
  }

  std::size_t depth;
  std::string_view parent;
};

// Whether the ancestor `ancestor` still continues below the row at `index`. With rows in display
// order only later siblings matter; the backward search keeps lists in other orders drawable.
bool ancestor_continues(std::span<const TreeRow> rows, std::size_t index, std::string_view ancestor) {
  if (has_later_sibling(rows, index, ancestor)) return true;
  std::size_t folder = std::min(index, rows.size());
  while (folder > 0) {
    --folder;
    const TreeRow& row = rows[folder];
    if (row.kind == RowKind::Folder && git::paths_equal(row.path.native(), ancestor)) {
      SiblingTest test(ancestor);
      for (std::size_t k = folder + 1; k < index; ++k) {
        if (test.matches(rows[k])) return true;
      }
      return false;
    }
  }
  return false;
}

}  // namespace

bool has_later_sibling(std::span<const TreeRow> rows, std::size_t index, std::string_view path) {
  SiblingTest test(path);
  for (std::size_t k = index + 1; k < rows.size(); ++k) {
    if (test.matches(rows[k])) return true;
  }
  return false;
}

namespace {

// Numbers every distinct leading run of components met among the rows; 0 is the empty run. Two
// runs get the same number exactly when they are component-wise equal, so a number also fixes
// how many components its run has.
class RunNumbers {
 public:
  std::uint32_t extend(std::uint32_t run, std::string_view component) {
    auto [slot, added] = numbers_.try_emplace(Key{run, component}, count_);
    if (added) ++count_;
    return slot->second;
  }
  std::uint32_t count() const { return count_; }

 private:
  struct Key {
    std::uint32_t run;
    std::string_view component;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      return std::hash<std::string_view>{}(key.component) ^ (std::size_t{key.run} * 0x9e3779b97f4a7c15u);
    }
  };
  std::unordered_map<Key, std::uint32_t, KeyHash> numbers_;
  std::uint32_t count_ = 1;
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

std::vector<std::string> row_prefixes(std::span<const TreeRow> rows) {
  // runs[first[i] + L] is the number of the first L components of row i's path (L = 0 .. depth).
  RunNumbers numbers;
  std::vector<std::uint32_t> runs;
  std::vector<std::size_t> first(rows.size() + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    first[i] = runs.size();
    std::uint32_t run = 0;
    runs.push_back(run);
    git::PathComponents walk(rows[i].path.native());
    for (std::string_view component; walk.next(component);) runs.push_back(run = numbers.extend(run, component));
  }
  first[rows.size()] = runs.size();
  auto depth_of = [&](std::size_t i) { return first[i + 1] - first[i] - 1; };

  // Siblings share a sibling group: the number of their parent run plus one, or 0 for paths with
  // no component at all.
  auto group_of_run = [&](std::size_t i, std::size_t length) -> std::size_t {
    return length == 0 ? 0 : std::size_t{runs[first[i] + length - 1]} + 1;
  };
  const std::size_t groups = std::size_t{numbers.count()} + 1;
  std::vector<std::size_t> last_in_group(groups, kNone);
  std::vector<std::vector<std::size_t>> group_rows(groups);
  std::vector<std::vector<std::size_t>> folder_rows(numbers.count());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t group = group_of_run(i, depth_of(i));
    last_in_group[group] = i;
    group_rows[group].push_back(i);
    if (rows[i].kind == RowKind::Folder) folder_rows[runs[first[i] + depth_of(i)]].push_back(i);
  }
  auto sibling_after = [&](std::size_t group, std::size_t index) {
    return last_in_group[group] != kNone && last_in_group[group] > index;
  };
  // The backward search of `ancestor_continues`: the nearest Folder row of the ancestor before
  // `index`, and a sibling of the ancestor strictly between the two.
  auto sibling_since_folder = [&](std::size_t run, std::size_t group, std::size_t index) {
    const auto& folders = folder_rows[run];
    auto folder = std::lower_bound(folders.begin(), folders.end(), index);
    if (folder == folders.begin()) return false;
    const auto& members = group_rows[group];
    auto member = std::upper_bound(members.begin(), members.end(), *std::prev(folder));
    return member != members.end() && *member < index;
  };

  std::vector<std::string> out;
  out.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::size_t depth = depth_of(i);
    std::string prefix;
    prefix.reserve(kContinuing.size() * (depth + 1));
    prefix += kLead;
    for (std::size_t level = 1; level < depth; ++level) {
      std::size_t group = group_of_run(i, level);
      bool continues = sibling_after(group, i) || sibling_since_folder(runs[first[i] + level], group, i);
      prefix += continues ? kContinuing : kEmpty;
    }
    prefix += sibling_after(group_of_run(i, depth), i) ? kBranch : kLastBranch;
    out.push_back(std::move(prefix));
  }
  return out;
}

std::string row_prefix(std::span<const TreeRow> rows, std::size_t index, const std::filesystem::path& path,
                       std::size_t depth) {
  std::string out(kLead);
  for (std::size_t level = 1; level < depth; ++level) {
    std::string_view ancestor = git::leading_components(path.native(), level);
    out += ancestor_continues(rows, index, ancestor) ? kContinuing : kEmpty;
  }
  out += has_later_sibling(rows, index, path.native()) ? kBranch : kLastBranch;
  return out;
}

}  // namespace ovix::model::path_tree
