/*
 * Finds a row by linear scan, and orders rows by path first, so that kind decides only between
 * equal paths.
 */
#include "model/path_tree/tree_row.hpp"

#include <algorithm>

namespace ovix::model::path_tree {

bool TreeRow::is_in(std::span<const TreeRow> rows) const {
  return std::find(rows.begin(), rows.end(), *this) != rows.end();
}

std::strong_ordering display_order(const TreeRow& a, const TreeRow& b) {
  if (auto order = git::compare_paths(a.path.native(), b.path.native()); order != 0) return order;
  return a.kind <=> b.kind;
}

}  // namespace ovix::model::path_tree
