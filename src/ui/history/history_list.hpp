#pragma once

// The History pane's items as app::history_visible_items lists them (a row per commit, the
// expanded commit's file tree after its row), without making a value per item: a frame asks only
// for the items it draws. The file tree and its drawing prefixes come from the snapshot's memo.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_snapshot.hpp"
#include "app/file_tree_memo.hpp"
#include "app/history_items.hpp"
#include "model/history/history_model.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::ui::history {

struct HistoryList {
  const model::history::HistoryRows* entries = nullptr;
  // The entry index of the expanded commit when its changed paths are loaded for it.
  std::optional<std::size_t> expanded;
  // The expanded commit's file tree with its prefixes; set exactly when `expanded` is.
  std::shared_ptr<const app::FileTreeMemo> files;

  std::size_t file_count() const { return files ? files->rows.size() : 0; }

  std::size_t size() const;
  // Item `i`: a commit (its entry index) or a file row (its index in `tree`).
  struct Position {
    std::size_t entry = 0;
    std::optional<std::size_t> file;
  };
  Position position(std::size_t i) const;
  app::HistoryItem item(std::size_t i) const;
};

HistoryList history_list(const app::AppSnapshot& snapshot);

}  // namespace ovix::ui::history
