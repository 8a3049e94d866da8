/*
 * Builds the list row for one file of a path tree: the overload taking an index derives the prefix
 * from the surrounding rows and hands it to the other, which formats the line and leaves toggle
 * empty.
 */
#include "ui/tree_file_row.hpp"

#include <algorithm>

#include "app/path_rows.hpp"
#include "git/path_order.hpp"
#include "model/path_tree/row_prefix.hpp"
#include "ui/row_line.hpp"

namespace ovix::ui {

ContextListRow render_tree_file_row(app::ContextSelection key, std::span<const model::path_tree::TreeRow> rows,
                                    std::size_t index, const theme::Theme& theme) {
  // The index is not checked and must lie within rows.
  const auto& row = rows[index];
  const std::size_t depth = std::max<std::size_t>(git::path_depth(row.path.native()), 1);
  std::string prefix = model::path_tree::row_prefix(rows, index, row.path, depth);
  return render_tree_file_row(std::move(key), row, std::move(prefix), theme);
}

ContextListRow render_tree_file_row(app::ContextSelection key, const model::path_tree::TreeRow& row,
                                    std::string prefix, const theme::Theme& theme) {
  return {std::move(key), row_line(app::tree_file_row_text(std::move(prefix), row), theme), std::nullopt};
}

}  // namespace ovix::ui
