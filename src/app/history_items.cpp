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

}  // namespace ovix::app
