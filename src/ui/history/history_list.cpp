/*
 * Maps flat item indexes to commits and file rows, so a caller can walk a list in which the
 * expanded commit's files sit between two commits. history_list fixes the insertion point once;
 * position does the index arithmetic that item relies on.
 */
#include "ui/history/history_list.hpp"

namespace ovix::ui::history {

std::size_t HistoryList::size() const { return (entries ? entries->size() : 0) + file_count(); }

// With entry 2 expanded and three files, items 3 to 5 are its files 0 to 2, and item 6 becomes
// entry 3.
HistoryList::Position HistoryList::position(std::size_t i) const {
  if (!expanded || i <= *expanded) return {i, std::nullopt};
  if (i - *expanded - 1 < file_count()) return {*expanded, i - *expanded - 1};
  return {i - file_count(), std::nullopt};
}

app::HistoryItem HistoryList::item(std::size_t i) const {
  const Position at = position(i);
  const std::string& id = (*entries)[at.entry]->commit->id;
  if (at.file) return {id, files->rows[*at.file]};
  return {id, std::nullopt};
}

HistoryList history_list(const app::AppSnapshot& snapshot) {
  HistoryList list;
  list.entries = snapshot.history.entries.get();
  const auto& expanded = snapshot.view.history_pane.expanded_commit;
  const auto* files = snapshot.commit_files.get();
  // Paths loaded for another commit leave the list unexpanded.
  if (!expanded || files == nullptr || files->commit != *expanded) return list;
  for (std::size_t i = 0; i < list.entries->size(); ++i) {
    if ((*list.entries)[i]->commit->id != *expanded) continue;
    list.expanded = i;
    list.files = app::expanded_trees_of(snapshot)->commit_tree;
    break;
  }
  return list;
}

}  // namespace ovix::ui::history
