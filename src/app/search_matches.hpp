#pragma once

// What each list is searched by and which of its entries a search finds. A pane's search hides
// nothing: it collects the matching entries in list order; an empty query finds nothing. Only
// the push-destination filter narrows the list it shows, and its empty filter keeps everything.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/context_selection.hpp"
#include "app/pane.hpp"
#include "diff/presentation.hpp"
#include "git/refs.hpp"
#include "git/remote/remote_list.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/history/history_model.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

// The Changes rows whose path holds the query, both with ASCII letters lower-cased only.
std::vector<model::path_tree::TreeRow> changes_search_matches(std::span<const model::path_tree::TreeRow> rows,
                                                              std::string_view query);

// The indexes of the rows whose text (lossy where not UTF-8) holds the query, both lower-cased
// in full Unicode.
std::vector<std::size_t> preview_search_matches(std::span<const diff::DiffRow> rows, std::string_view query);

// The ids of the loaded commits whose search text holds the query, in history order.
std::vector<std::string> history_search_matches(const model::history::HistoryModel& history, std::string_view query);

// The searched texts of the Context lists, not lower-cased: "{name} {upstream} {id}" (an empty
// upstream without one), "{name} {id} {target}", and the remote's name and URLs each after one
// space.
std::string branch_search_text(const git::BranchRef& branch);
std::string tag_search_text(const git::TagRef& tag);
std::string remote_search_text(const git::remote::RemoteEntry& remote);

// One row per branch, tag, remote or stash of `tab` that holds the query; never a stash file.
std::vector<ContextSelection> context_search_rows(ContextTab tab, std::span<const git::BranchRef> branches,
                                                  std::span<const git::TagRef> tags,
                                                  std::span<const git::remote::RemoteEntry> remotes,
                                                  std::span<const git::stash::StashEntry> stashes,
                                                  std::string_view query);

}  // namespace ovix::app
