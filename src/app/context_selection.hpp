#pragma once

// The identity of one row of the Context pane. The rows of a tab, the Context search matches and
// the Context selection are all compared through it, and the renderer keys its rows with it.

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/context_rows.hpp"
#include "app/pane.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

struct ContextSelection {
  struct Branch {
    std::string name;  // the full reference name
    friend bool operator==(const Branch&, const Branch&) = default;
  };
  struct Tag {
    std::string name;  // the full reference name
    friend bool operator==(const Tag&, const Tag&) = default;
  };
  struct Remote {
    std::string name;
    friend bool operator==(const Remote&, const Remote&) = default;
  };
  struct Stash {
    git::stash::StashKey key;
    friend bool operator==(const Stash&, const Stash&) = default;
  };
  // A folder or file row under an expanded stash: the same kind and an equal path (component by
  // component) under the same stash.
  struct StashFile {
    path_tree::TreeRow row;
    git::stash::StashKey stash;
    friend bool operator==(const StashFile&, const StashFile&) = default;
  };
  std::variant<Branch, Tag, Remote, Stash, StashFile> value;
  friend bool operator==(const ContextSelection&, const ContextSelection&) = default;
};

// Every row of `tab` in display order: one per branch, tag or remote; on Stashes each stash
// followed, when expanded, by the rows of its file tree.
std::vector<ContextSelection> context_tab_rows(ContextTab tab, std::span<const git::BranchRef> branches,
                                               std::span<const git::TagRef> tags,
                                               std::span<const git::remote::RemoteEntry> remotes,
                                               std::span<const git::stash::StashEntry> stashes,
                                               const StashExpanded& expanded);

// The Context pane's selection on `tab`: the selected branch, tag or remote; on Stashes the
// selected stash, or its file row when a file cursor is set.
std::optional<ContextSelection> context_selection(ContextTab tab, const std::optional<std::string>& branch,
                                                  const std::optional<std::string>& tag,
                                                  const std::optional<std::string>& remote,
                                                  const std::optional<git::stash::StashKey>& stash,
                                                  const std::optional<path_tree::TreeRow>& file_cursor);

}  // namespace ovix::app
