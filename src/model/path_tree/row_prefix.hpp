#pragma once

// The text drawn before a tree row's name: one three-column piece per level, so a row of depth d
// gets 3 x (d + 1) columns.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/path_tree/tree_row.hpp"

namespace ovix::model::path_tree {

inline constexpr std::string_view kLead = "   ";
inline constexpr std::string_view kContinuing = "\u2502  ";  // │
inline constexpr std::string_view kEmpty = "   ";
inline constexpr std::string_view kBranch = "\u251c\u2500 ";      // ├─
inline constexpr std::string_view kLastBranch = "\u2514\u2500 ";  // └─

// The prefix of the row at `index` with path `path` of `depth` components (supplied by the
// caller): the lead, then per ancestor level a continuing column when that ancestor has a sibling
// further down (else an empty one), then a branch, or the last branch when the row has no later
// sibling.
std::string row_prefix(std::span<const TreeRow> rows, std::size_t index, const std::filesystem::path& path,
                       std::size_t depth);

// Whether a row after `index` has a path with the same parent and the same number of components
// as `path`.
bool has_later_sibling(std::span<const TreeRow> rows, std::size_t index, std::string_view path);

// The prefix of every row, each exactly what `row_prefix` gives for that row with its own path and
// the number of components of that path. Drawing a whole tree row by row rescans the rows after
// each one; this reads every row once, so a tree of n rows costs n x depth instead of n x n.
std::vector<std::string> row_prefixes(std::span<const TreeRow> rows);

}  // namespace ovix::model::path_tree
