/*
 * Gathers the ancestor folders of a path list into a set, turns folders and paths into sorted
 * rows, and maps a selected row back to paths through one filter with two predicates.
 */
#include "model/path_tree/build_rows.hpp"

#include <algorithm>

namespace ovix::model::path_tree {

std::vector<TreeRow> build_rows(std::span<const std::filesystem::path> paths, bool keep_folder_named_files) {
  git::PathSet folders;
  for (const auto& path : paths) {
    // Once a folder is known, so are all of its ancestors.
    for (std::string_view folder = git::parent_path(path.native()); !folder.empty();
         folder = git::parent_path(folder)) {
      // After a/b/c, the walk for a/b/d stops at a/b, because a was added along with it.
      if (!folders.emplace(folder).second) break;
    }
  }

  std::vector<TreeRow> rows;
  rows.reserve(folders.size() + paths.size());
  for (const auto& folder : folders) rows.push_back(TreeRow{RowKind::Folder, folder});
  for (const auto& path : paths) {
    // With a and a/b listed and the flag false, a appears once, as a folder.
    if (!keep_folder_named_files && folders.contains(path)) continue;
    rows.push_back(TreeRow{RowKind::File, path});
  }
  // Rows that compare equal keep their insertion order, folders before files.
  std::stable_sort(rows.begin(), rows.end(), DisplayLess{});
  return rows;
}

namespace {

template <typename Keep>
std::vector<std::filesystem::path> select_paths(std::span<const std::filesystem::path> paths, const TreeRow& row,
                                                Keep keep) {
  if (row.kind == RowKind::File) return {row.path};
  std::vector<std::filesystem::path> out;
  for (const auto& path : paths) {
    if (keep(row.path.native(), path.native())) out.push_back(path);
  }
  return out;
}

}  // namespace

std::vector<std::filesystem::path> paths_for_row(std::span<const std::filesystem::path> paths, const TreeRow& row) {
  return select_paths(paths, row, git::is_at_or_below);
}

std::vector<std::filesystem::path> paths_for_row_flagged(std::span<const std::filesystem::path> paths,
                                                         const TreeRow& row) {
  // With a and a/b listed, folder row a gives only a/b here, but both in `paths_for_row`.
  return select_paths(paths, row, git::is_below);
}

}  // namespace ovix::model::path_tree
