#pragma once

// A row of a changed-path tree (a commit's or a stash's files): tree prefix, icon, name.

#include <cstdint>
#include <span>
#include <string>

#include "app/row_text.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

// The row's pieces after `prefix` (model::path_tree::row_prefix of the row within its tree).
RowText tree_file_row_text(std::string prefix, const model::path_tree::TreeRow& row);

// The row's width with its prefix, which takes three columns per level: 3 x (depth + 1), the
// depth being the number of path components, at least 1.
std::uint16_t tree_row_width(const model::path_tree::TreeRow& row);

// The larger of `widest` and the widest of `rows`.
std::uint16_t measure_path_rows(std::span<const model::path_tree::TreeRow> rows, std::uint16_t widest);

}  // namespace ovix::app
