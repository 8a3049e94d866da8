/*
 * Flattens the loaded commits and the expanded commit's file tree into one list of rows, and finds
 * a selection's row in it. `build_history_items` makes the list and indexes its commit rows, so
 * `index_of` starts from a hash lookup where `history_item_index` scans from the top.
 */
#include "app/history_items.hpp"

#include "model/path_tree/build_rows.hpp"

namespace ovix::app {

std::vector<HistoryItem> history_visible_items(const model::history::HistoryModel& history,
                                               const std::optional<std::string>& expanded_commit,
                                               const git::history::ChangedPaths* files) {
  std::vector<HistoryItem> items;
  items.reserve(history.entries->size());
  for (const auto& entry : *history.entries) {
    const std::string& id = entry->commit->id;
    items.push_back({id, std::nullopt});
    // The files must belong to this very commit: when the expansion has moved on but `files` is
    // still the former commit's, the newly expanded commit shows just its own row.
    if (!expanded_commit || *expanded_commit != id || files == nullptr || files->commit != id) continue;
    for (auto& row : model::path_tree::build_rows(files->paths, true)) items.push_back({id, std::move(row)});
  }
  return items;
}

std::optional<std::size_t> history_item_index(const std::vector<HistoryItem>& items, std::string_view commit,
                                              const std::optional<model::path_tree::TreeRow>& file) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].commit == commit && items[i].file == file) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> HistoryItemsMemo::index_of(std::string_view commit,
                                                      const std::optional<model::path_tree::TreeRow>& file) const {
  // If the commit's row is 1 and it has three file rows, the walk covers 2 to 4 and stops at the
  // next commit row, which has no file.
  const auto row = commit_rows.find(commit);
  if (row == commit_rows.end()) return std::nullopt;
  if (!file) return row->second;
  // The commit's file rows follow its own row.
  for (std::size_t i = row->second + 1; i < items.size() && items[i].file; ++i) {
    if (items[i].file == file) return i;
  }
  return std::nullopt;
}

std::shared_ptr<const HistoryItemsMemo> build_history_items(
    const model::history::HistoryModel& history, const std::optional<std::string>& expanded_commit,
    const std::shared_ptr<const git::history::ChangedPaths>& files) {
  auto memo = std::make_shared<HistoryItemsMemo>();
  memo->entries = SharedIdentity(history.entries);
  memo->entry_count = history.entries->size();
  memo->expanded_commit = expanded_commit;
  memo->files = SharedIdentity(files);
  memo->items = history_visible_items(history, expanded_commit, files.get());
  // The keys are views into the strings of `items`, so the list must be complete before the map is
  // filled and must not change afterwards. A copy of the memo would have keys that still point
  // into the original.
  memo->commit_rows.reserve(history.entries->size());
  for (std::size_t i = 0; i < memo->items.size(); ++i) {
    // The first row of an id wins, as a walk from the top finds it.
    if (!memo->items[i].file) memo->commit_rows.try_emplace(memo->items[i].commit, i);
  }
  return memo;
}

}  // namespace ovix::app
