#include "model/path_tree/row_prefix.hpp"

#include <algorithm>

namespace ovix::path_tree {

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

}  // namespace ovix::path_tree
