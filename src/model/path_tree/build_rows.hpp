#pragma once

// Turning a flat list of changed paths into tree rows, and finding the paths a selected row
// stands for.

#include <filesystem>
#include <span>
#include <vector>

#include "model/path_tree/tree_row.hpp"

namespace ovix::model::path_tree {

// One Folder row per distinct proper ancestor folder of the paths and one File row per path
// (equal input paths are not merged), in display order. With `keep_folder_named_files` false, a
// path that is also one of those folders gets no File row.
std::vector<TreeRow> build_rows(std::span<const std::filesystem::path> paths, bool keep_folder_named_files);

// The paths a row of a stash's file tree stands for: a File row gives its own path (listed or
// not); a Folder row every listed path equal to the folder or below it, in list order.
std::vector<std::filesystem::path> paths_for_row(std::span<const std::filesystem::path> paths, const TreeRow& row);

// The same for a commit's file tree, except that a Folder row gives only the paths strictly below
// it.
std::vector<std::filesystem::path> paths_for_row_flagged(std::span<const std::filesystem::path> paths,
                                                         const TreeRow& row);

}  // namespace ovix::model::path_tree
