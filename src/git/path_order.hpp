#pragma once

// The one order and the one splitter for repository-relative paths. Paths keep the bytes Git
// printed; they are compared component by component, each component byte-wise, so a path whose
// components are a prefix of another's sorts first and `a` < `a/b` < `a-b` although '/' > '-'.
// Every ordered map, set and sort of paths in the system uses these.
//
// A component is a run of bytes between '/' separators. Empty components (repeated or trailing
// separators) and `.` components are not components: `a//b`, `a/./b` and `a/b/` all have the
// components `a` and `b` and compare equal to `a/b`.

#include <compare>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <type_traits>
#include <vector>

#include "git/repo_path.hpp"

namespace ovix::git {

// Walks the components of a path without copying.
class PathComponents {
 public:
  explicit PathComponents(std::string_view path) : rest_(path) {}

  // The next component, or false at the end.
  bool next(std::string_view& component);

 private:
  std::string_view rest_;
};

// The components of `path`, as views into it.
std::vector<std::string_view> split_path(std::string_view path);

// The number of components.
std::size_t path_depth(std::string_view path);

// Component-wise comparison.
std::strong_ordering compare_paths(std::string_view a, std::string_view b);
inline bool paths_equal(std::string_view a, std::string_view b) { return compare_paths(a, b) == 0; }

// The bytes of `path` up to the end of its second-to-last component: `a/b/c` -> `a/b`; empty for
// a path of one component or none.
std::string_view parent_path(std::string_view path);

// The bytes of `path` up to the end of its first `count` components (the whole path when it has
// fewer).
std::string_view leading_components(std::string_view path, std::size_t count);

// Whether `folder`'s components are a proper prefix of `path`'s (the path lies below the folder).
bool is_below(std::string_view folder, std::string_view path);
// The same, or the two are equal.
bool is_at_or_below(std::string_view folder, std::string_view path);

// Whether the two paths have component-wise equal parents and the same number of components.
bool are_siblings(std::string_view a, std::string_view b);

// The bytes of a path or of anything that converts to a string_view.
template <typename T>
std::string_view path_view(const T& path) {
  if constexpr (std::is_same_v<T, std::filesystem::path> || std::is_same_v<T, RepoPath>) {
    return path.native();
  } else {
    return std::string_view(path);
  }
}

// The comparator of every ordered container of paths. Transparent: looks up by any text too.
struct PathLess {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    return compare_paths(path_view(a), path_view(b)) < 0;
  }
};

template <typename T>
using PathMap = std::map<RepoPath, T, PathLess>;
using PathSet = std::set<RepoPath, PathLess>;

}  // namespace ovix::git
