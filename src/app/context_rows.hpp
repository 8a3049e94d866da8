#pragma once

// The rows of the Context pane's lists (branches, tags, remotes, stashes) and their widths.

#include <cstdint>
#include <span>
#include <vector>

#include "app/context_selection.hpp"
#include "app/row_text.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

struct ExpandedTreesMemo;

RowText branch_row_text(const git::BranchRef& branch);
RowText tag_row_text(const git::TagRef& tag);
RowText remote_row_text(const git::remote::RemoteEntry& remote);
// The stash's own row; its file rows are tree_file_row_text rows of stash_file_rows.
RowText stash_row_text(const git::stash::StashEntry& stash, bool expanded);

// The file tree of a stash's changed paths: every ancestor folder once, then the paths.
std::vector<model::path_tree::TreeRow> stash_file_rows(const git::stash::StashEntry& stash);

// Each the larger of `widest` and the widest row of the list.
std::uint16_t measure_branch_rows(std::span<const git::BranchRef> branches, std::uint16_t widest);
std::uint16_t measure_tag_rows(std::span<const git::TagRef> tags, std::uint16_t widest);
std::uint16_t measure_remote_rows(std::span<const git::remote::RemoteEntry> remotes, std::uint16_t widest);
// Stash rows and the file rows of the stashes in `expanded`; `rows`, when given, receives how many
// rows that is. A tree `trees` holds for a stash stands in for building that stash's tree.
std::uint16_t measure_stash_rows(std::span<const git::stash::StashEntry> stashes, const StashKeySet& expanded,
                                 std::uint16_t widest, std::size_t* rows = nullptr,
                                 const ExpandedTreesMemo* trees = nullptr);

}  // namespace ovix::app
