#pragma once

// One row of the Changes tree as the Changes pane draws it: the two status columns, indentation
// and folder marker, the icon, the name and its suffixes (missing, unmerged, stages, rename
// source, submodule).

#include <cstdint>
#include <span>
#include <string_view>

#include "app/row_text.hpp"
#include "git/path_order.hpp"
#include "git/status/status_entry.hpp"
#include "model/repository_context.hpp"

namespace ovix::app {

// The row's pieces. `collapsed` holds the folders whose contents are hidden.
RowText changes_row_text(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                         const git::PathSet& collapsed);
// The same from what the context holds for the row: its state, its status entry (file rows; none
// when the context has none) and whether it is a collapsed folder.
RowText changes_row_text(const model::path_tree::TreeRow& row, const model::PathState& state,
                         const git::status::StatusEntry* entry, bool collapsed);

std::uint16_t changes_row_width(const model::RepositoryContext& context, const model::path_tree::TreeRow& row,
                                const git::PathSet& collapsed);
// row_width(changes_row_text(row, state, entry, collapsed)), worked out without building the row.
std::uint16_t changes_row_width(const model::path_tree::TreeRow& row, const model::PathState& state,
                                const git::status::StatusEntry* entry, bool collapsed);

// The widest of `rows`, rows of `context` in display order. Walks the status and folder maps
// alongside the rows instead of searching them per row.
std::uint16_t measure_changes_rows(const model::RepositoryContext& context, std::span<const model::path_tree::TreeRow> rows,
                                   const git::PathSet& collapsed);

// The last component of `path` (the whole path when it has none), as valid text.
std::string row_name(std::string_view path);

}  // namespace ovix::app
