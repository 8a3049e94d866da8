/*
 * Builds the icon and name pieces of a changed-path row and measures rows from those same pieces,
 * so the measured width follows the drawn text.
 */
#include "app/path_rows.hpp"

#include <algorithm>

#include "app/changes_row.hpp"
#include "app/language_icon.hpp"
#include "git/path_order.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

RowText tree_file_row_text(std::string prefix, const model::path_tree::TreeRow& row) {
  const std::string_view path = row.path.native();
  const LanguageIcon icon = row.kind == model::path_tree::RowKind::Folder ? kOpenFolderIcon : language_icon(path);
  RowText out;
  out.reserve(4);
  out.push_back({std::move(prefix), theme::StyleRole::Muted, {}});
  out.push_back({std::string(icon.utf8), {}, icon.accent});
  out.push_back({" ", {}, {}});
  out.push_back({row_name(path), theme::StyleRole::Text, {}});
  return out;
}

std::uint16_t tree_row_width(const model::path_tree::TreeRow& row) {
  // A root-level file has depth 1 and a prefix of 6 columns; "src/a.cpp" has depth 2 and 9.
  const std::size_t depth = std::max<std::size_t>(git::path_depth(row.path.native()), 1);
  const std::uint16_t prefix = tui::clamp_u16((depth + 1) * 3);
  // The prefix text stays empty here because its columns are already counted in `prefix`.
  return tui::sat_add(prefix, row_width(tree_file_row_text({}, row)));
}

std::uint16_t measure_path_rows(std::span<const model::path_tree::TreeRow> rows, std::uint16_t widest) {
  for (const auto& row : rows) widest = std::max(widest, tree_row_width(row));
  return widest;
}

}  // namespace ovix::app
