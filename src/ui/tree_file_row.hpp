#pragma once

// One row of a changed-path tree as the Context pane lists a stash's files: the tree prefix in
// Muted, the language icon in its accent, a blank and the name. The row type is the Context
// pane's list row, which its branch, tag, remote and stash rows share.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "app/context_selection.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"
#include "theme/theme.hpp"
#include "tui/span.hpp"

namespace ovix::ui {

struct ContextListRow {
  app::ContextSelection key;  // what the row stands for: selection, search matches, hit payload
  tui::Line line;
  std::optional<git::stash::StashKey> toggle;  // stash rows: the stash their marker expands
};

// Row `index` of `rows` (the whole tree: its prefix depends on the rows around it).
ContextListRow render_tree_file_row(app::ContextSelection key, std::span<const model::path_tree::TreeRow> rows,
                                    std::size_t index, const theme::Theme& theme);
// The same with the row's prefix already known (model::path_tree::row_prefixes of the whole
// tree, which reads every row once instead of scanning the rest of the tree for each row).
ContextListRow render_tree_file_row(app::ContextSelection key, const model::path_tree::TreeRow& row,
                                    std::string prefix, const theme::Theme& theme);

}  // namespace ovix::ui
