#pragma once

// One row of a tree of changed paths (the Changes pane, a commit's or a stash's files), and the
// two orders rows are kept in: a row's own order (kind, then path) for sets and keys, and the
// display order (path, then folder before file) in which trees are drawn.

#include <compare>
#include <cstdint>
#include <filesystem>
#include <span>

#include "git/path_order.hpp"

namespace ovix::model::path_tree {

enum class RowKind : std::uint8_t { Folder = 0, File = 1 };

struct TreeRow {
  RowKind kind = RowKind::File;
  std::filesystem::path path;  // repository-relative

  // Whether `rows` holds a row equal to this one.
  bool is_in(std::span<const TreeRow> rows) const;

  // Equal kinds and component-wise equal paths.
  friend bool operator==(const TreeRow& a, const TreeRow& b) {
    return a.kind == b.kind && git::paths_equal(a.path.native(), b.path.native());
  }
  // The row's own order: Folder before File, then the path component-wise.
  friend std::strong_ordering operator<=>(const TreeRow& a, const TreeRow& b) {
    if (a.kind != b.kind) return a.kind <=> b.kind;
    return git::compare_paths(a.path.native(), b.path.native());
  }
};

// Display order: the path component-wise, and at equal paths the Folder row first. A subtree is
// always one contiguous run of rows in this order.
std::strong_ordering display_order(const TreeRow& a, const TreeRow& b);

struct DisplayLess {
  bool operator()(const TreeRow& a, const TreeRow& b) const { return display_order(a, b) < 0; }
};

}  // namespace ovix::model::path_tree
