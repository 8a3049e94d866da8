#pragma once

// The rows of the History pane as items: one per loaded commit, and after the expanded commit
// the file tree of its changed paths once they are loaded for it. The History offset, the paging
// and the pane all count rows on this list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "git/history/changed_paths.hpp"
#include "model/history/history_model.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

struct HistoryItem {
  std::string commit;                                  // the commit of the row, or of the file row
  std::optional<model::path_tree::TreeRow> file;       // none for a commit row
  friend bool operator==(const HistoryItem&, const HistoryItem&) = default;
};

std::vector<HistoryItem> history_visible_items(const model::history::HistoryModel& history,
                                               const std::optional<std::string>& expanded_commit,
                                               const git::history::ChangedPaths* files);

// The index of the item the History selection names: the commit row of `commit` without a file
// part, else the file row of that commit with the same kind and path.
std::optional<std::size_t> history_item_index(const std::vector<HistoryItem>& items, std::string_view commit,
                                              const std::optional<model::path_tree::TreeRow>& file);

}  // namespace ovix::app
