#pragma once

// The History pane's items as app::history_visible_items lists them (a row per commit, the
// expanded commit's file tree after its row), without making a value per item: a frame asks only
// for the items it draws. The file tree and its drawing prefixes are built once per frame.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/app_snapshot.hpp"
#include "app/history_items.hpp"
#include "model/history/history_model.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::ui::history {

struct HistoryList {
  const model::history::HistoryRows* entries = nullptr;
  // The entry index of the expanded commit when its changed paths are loaded for it.
  std::optional<std::size_t> expanded;
  std::vector<model::path_tree::TreeRow> tree;  // the expanded commit's file tree
  std::vector<std::string> prefixes;            // path_tree::row_prefixes of `tree`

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
