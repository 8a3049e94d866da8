#pragma once

// The rows of the History pane as items: one per loaded commit, and after the expanded commit
// the file tree of its changed paths once they are loaded for it. The History offset, the paging
// and the pane all count rows on this list.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/shared_identity.hpp"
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

// The items of one History state with the row of each commit, built when a page, an expansion
// or the expanded commit's files arrive: a key then finds its row instead of listing every
// commit again.
struct HistoryItemsMemo {
  // The inputs it was built from; the lists by identity (a change replaces them).
  // A page is appended in place while nothing else holds the rows: their count tells.
  SharedIdentity<model::history::HistoryRows> entries;
  std::size_t entry_count = 0;
  std::optional<std::string> expanded_commit;
  SharedIdentity<git::history::ChangedPaths> files;

  std::vector<HistoryItem> items;                                 // history_visible_items of the inputs
  std::unordered_map<std::string_view, std::size_t> commit_rows;  // views into `items`

  bool built_from(const model::history::HistoryModel& history, const std::optional<std::string>& expanded,
                  const std::shared_ptr<const git::history::ChangedPaths>& changed) const {
    return entries.is(history.entries.get()) && entry_count == history.entries->size() && expanded_commit == expanded &&
           files.is(changed.get());
  }
  // As history_item_index on `items`.
  std::optional<std::size_t> index_of(std::string_view commit,
                                      const std::optional<model::path_tree::TreeRow>& file) const;
};

std::shared_ptr<const HistoryItemsMemo> build_history_items(
    const model::history::HistoryModel& history, const std::optional<std::string>& expanded_commit,
    const std::shared_ptr<const git::history::ChangedPaths>& files);

}  // namespace ovix::app
