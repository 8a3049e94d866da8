#pragma once

// The rows of the current Context tab as row identities, and the identity of the Context
// selection on a tab.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/context_selection.hpp"
#include "app/pane.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

// Every row of `tab` in display order: one per branch or tag (by full reference name) or remote;
// on Stashes each stash followed, when in `expanded`, by the rows of its file tree.
std::vector<ContextSelection> context_tab_rows(ContextTab tab, std::span<const git::BranchRef> branches,
                                               std::span<const git::TagRef> tags,
                                               std::span<const git::remote::RemoteEntry> remotes,
                                               std::span<const git::stash::StashEntry> stashes,
                                               const StashKeySet& expanded);

// The Context pane's selection on `tab`: the selected branch, tag or remote; on Stashes the
// selected stash, or its file row when a file cursor is set.
std::optional<ContextSelection> context_selection(ContextTab tab, const std::optional<std::string>& branch,
                                                  const std::optional<std::string>& tag,
                                                  const std::optional<std::string>& remote,
                                                  const std::optional<git::stash::StashKey>& stash,
                                                  const std::optional<model::path_tree::TreeRow>& file_cursor);

}  // namespace ovix::app
