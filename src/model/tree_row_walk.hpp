#pragma once

// The walk that makes the visible Changes rows of a context, handing each row, as it is made,
// with what the maps hold for it to a visitor: measuring the rows then needs no second walk
// beside the maps (over 100,000 entries, every walk costs milliseconds in cache misses).

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "git/path_order.hpp"
#include "model/path_tree/tree_row.hpp"
#include "model/repository_context.hpp"

namespace ovix::model {

// What the maps hold for a visible row.
struct TreeRowSource {
  const git::status::StatusEntry* entry = nullptr;  // a File row's status entry
  const FolderSummary* folder = nullptr;            // a Folder row's summary
  std::size_t entries_before = 0;                   // status entries ordered before the row's path
};

// Appends the rows of `context` to `rows` (a vector of rows), calling `visit(row, source)` for each
// as it is made.
template <typename Rows, typename Visit>
void append_tree_rows(const RepositoryContext& context, const git::PathSet& collapsed, Rows& rows, Visit&& visit) {
  using path_tree::RowKind;
  // Collapsed folders met so far whose subtree may still be running; views into the map keys.
  std::vector<std::string_view> hidden;

  auto shown = [&](RowKind kind, const git::RepoPath& path) {
    std::string_view bytes = path.native();
    std::erase_if(hidden, [&](std::string_view folder) { return !git::is_at_or_below(folder, bytes); });
    if (std::any_of(hidden.begin(), hidden.end(),
                    [&](std::string_view folder) { return git::is_below(folder, bytes); })) {
      return false;
    }
    if (kind == RowKind::Folder && collapsed.contains(path)) hidden.push_back(bytes);
    return true;
  };

  // Both maps are in path order already: merge them into display order (folder first at equal
  // paths) instead of sorting.
  auto folder = context.folder_map.begin();
  auto file = context.status_map.begin();
  while (folder != context.folder_map.end() || file != context.status_map.end()) {
    const auto before = static_cast<std::size_t>(file - context.status_map.begin());
    bool take_folder =
        file == context.status_map.end() ||
        (folder != context.folder_map.end() && git::compare_paths(folder->first.native(), file->first.native()) <= 0);
    if (take_folder) {
      if (shown(RowKind::Folder, folder->first)) {
        rows.push_back(path_tree::TreeRow{RowKind::Folder, folder->first});
        visit(rows.back(), TreeRowSource{nullptr, &folder->second, before});
      }
      ++folder;
    } else {
      if (shown(RowKind::File, file->first)) {
        rows.push_back(path_tree::TreeRow{RowKind::File, file->first});
        visit(rows.back(), TreeRowSource{&file->second, nullptr, before});
      }
      ++file;
    }
  }
}

// RepositoryContext::tree_rows, calling `visit(row, source)` for each row as it is made.
template <typename Visit>
std::vector<path_tree::TreeRow> tree_rows(const RepositoryContext& context, const git::PathSet& collapsed,
                                          Visit&& visit) {
  std::vector<path_tree::TreeRow> rows;
  rows.reserve(context.folder_map.size() + context.status_map.size());
  append_tree_rows(context, collapsed, rows, visit);
  return rows;
}

}  // namespace ovix::model
