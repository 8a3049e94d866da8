#pragma once

// The Changes pane: its title with HEAD, the repository-context messages, and the tree of changed
// paths with status columns, icons, cursor, selection and search highlighting, the search line and
// the scrollbar. One `change` hit entry per visible row.

#include <span>

#include "app/app_snapshot.hpp"
#include "model/path_tree/tree_row.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"
#include "tui/rect.hpp"
#include "tui/style.hpp"
#include "ui/hit_map.hpp"

namespace ovix::ui {

// `rows`: the visible tree rows of the snapshot's ready context, in display order.
void render_changes_pane(tui::Buffer& buf, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                         tui::Rect area, const tui::Style& border, std::span<const model::path_tree::TreeRow> rows,
                         HitEntries& hits);

}  // namespace ovix::ui
