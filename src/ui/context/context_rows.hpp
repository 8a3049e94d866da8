#pragma once

// The rows of the Context pane's lists: a branch, tag, remote or stash row with its line state
// (Marked for a search match, ListCursor for the selected row, else Text), and the file tree of an
// expanded stash. The texts are the application's, the ones its width measures read.

#include <memory>
#include <set>
#include <span>
#include <vector>

#include "app/app_snapshot.hpp"
#include "app/context_selection.hpp"
#include "app/file_tree_memo.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "theme/theme.hpp"
#include "ui/tree_file_row.hpp"

namespace ovix::ui::context {

// An order on row identities, for the set of search matches.
struct SelectionLess {
  bool operator()(const app::ContextSelection& a, const app::ContextSelection& b) const;
};
using MatchSet = std::set<app::ContextSelection, SelectionLess>;

ContextListRow branch_row(const git::BranchRef& branch, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                          const MatchSet& matches);
ContextListRow tag_row(const git::TagRef& tag, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                       const MatchSet& matches);
ContextListRow remote_row(const git::remote::RemoteEntry& remote, const app::AppSnapshot& snapshot,
                          const theme::Theme& theme, const MatchSet& matches);
// The file rows of one stash from its tree, with the prefixes made once for the whole tree.
std::vector<ContextListRow> stash_file_rows(const git::stash::StashEntry& stash, const app::FileTreeMemo& tree,
                                            const theme::Theme& theme);

// Per stash of the snapshot its file tree when it is expanded, else null: the trees of the
// snapshot's memo, handed to the functions below.
using StashTrees = std::vector<std::shared_ptr<const app::FileTreeMemo>>;
StashTrees stash_trees(const app::AppSnapshot& snapshot);

// The number of rows of the snapshot's current tab.
std::size_t tab_row_count(const app::AppSnapshot& snapshot, const StashTrees& trees);

// The rows of the snapshot's current tab, or only `count` of them from row `first`: only the rows
// asked for are styled. Without `trees` they are taken from the snapshot here.
std::vector<ContextListRow> tab_rows(const app::AppSnapshot& snapshot, const theme::Theme& theme,
                                     const MatchSet& matches, std::size_t first = 0,
                                     std::size_t count = static_cast<std::size_t>(-1),
                                     const StashTrees* trees = nullptr);

}  // namespace ovix::ui::context
