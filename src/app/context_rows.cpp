/*
 * Builds the Context pane's list rows as styled text pieces and measures how wide they get.
 * Measuring runs the same row builders, so a change to a row's text changes its measured width
 * too. Each measure function starts from the width it is given and returns that or a larger one,
 * so the result of one list can be passed on to the next. Stashes also count their rows, because
 * an expanded stash adds the rows of its file tree.
 */
#include "app/context_rows.hpp"

#include <algorithm>
#include <string>

#include "app/display_id.hpp"
#include "app/file_tree_memo.hpp"
#include "app/path_rows.hpp"
#include "git/ref_name.hpp"
#include "model/path_tree/build_rows.hpp"

namespace ovix::app {

namespace {

using theme::StyleRole;

// Folds the list into one width by building each row and discarding it. An empty list returns
// `widest` unchanged.
template <typename T, typename Build>
std::uint16_t widest_of(std::span<const T> items, std::uint16_t widest, Build build) {
  for (const auto& item : items) widest = std::max(widest, row_width(build(item)));
  return widest;
}

}  // namespace

RowText branch_row_text(const git::BranchRef& branch) {
  RowText out;
  // Six is the longest row: marker, name, arrow, upstream, ahead and behind. The synced piece
  // appears only when both counts are absent.
  out.reserve(6);
  if (branch.is_head) {
    out.push_back({"\u25cf ", StyleRole::Success, {}});
    out.push_back({git::shown_ref_name(branch.name), StyleRole::Success, {}});
  } else {
    // Two blanks take the place of the HEAD marker and its space, so that branch names line up.
    out.push_back({"  ", StyleRole::Muted, {}});
    out.push_back({git::shown_ref_name(branch.name), StyleRole::Text, {}});
  }
  if (!branch.upstream) return out;
  out.push_back({" \u2192 ", StyleRole::Muted, {}});
  out.push_back({git::shown_ref_name(*branch.upstream), StyleRole::Info, {}});
  // A zero count is left out: 2 ahead and 0 behind shows only the up arrow with 2, and 0 with 0
  // shows "synced" instead.
  if (branch.ahead != 0) out.push_back({"  \u2191" + std::to_string(branch.ahead), StyleRole::Success, {}});
  if (branch.behind != 0) out.push_back({"  \u2193" + std::to_string(branch.behind), StyleRole::Error, {}});
  if (branch.ahead == 0 && branch.behind == 0) out.push_back({" \u00b7 synced", StyleRole::Muted, {}});
  return out;
}

RowText tag_row_text(const git::TagRef& tag) {
  return {
      {"\u25c6 ", StyleRole::TabActive, {}},
      {git::shown_ref_name(tag.name), StyleRole::Warning, {}},
      {"  " + std::string(short_id(tag.target)), StyleRole::Muted, {}},
  };
}

RowText remote_row_text(const git::remote::RemoteEntry& remote) {
  // Only the first URL of each list is shown. With no push URL, push refers to the fetch text, so
  // the comparison below finds them equal and the row shows one URL without labels.
  const std::string fetch = remote.fetch_urls.empty() ? std::string("(no fetch URL)") : remote.fetch_urls.front();
  const std::string& push = remote.push_urls.empty() ? fetch : remote.push_urls.front();
  RowText out{
      {"\u25c6 ", StyleRole::Info, {}},
      {git::shown_ref_name(remote.name), StyleRole::Info, {}},
      {"  ", StyleRole::Muted, {}},
  };
  if (push != fetch) {
    out.push_back({"fetch ", StyleRole::Success, {}});
    out.push_back({fetch, StyleRole::Muted, {}});
    out.push_back({"  push ", StyleRole::Warning, {}});
    out.push_back({push, StyleRole::Muted, {}});
  } else {
    out.push_back({fetch, StyleRole::Muted, {}});
  }
  // Stays empty when the object id is absent or too short to cut; the piece is added all the same,
  // with no text.
  std::string tip;
  if (remote.current_branch_oid && has_short_id(*remote.current_branch_oid)) {
    tip = " \u00b7 branch tip " + std::string(short_id(*remote.current_branch_oid));
  }
  out.push_back({std::move(tip), StyleRole::Secondary, {}});
  return out;
}

RowText stash_row_text(const git::stash::StashEntry& stash, bool expanded) {
  return {
      {expanded ? "\u25be " : "\u25b8 ", StyleRole::Info, {}},
      {"\U000F0193 ", StyleRole::Warning, {}},
      {stash.selector, StyleRole::Folder, {}},
      {"  " + std::string(short_id(stash.key.id)), StyleRole::Muted, {}},
      {"  " + stash.subject, StyleRole::Text, {}},
  };
}

std::vector<model::path_tree::TreeRow> stash_file_rows(const git::stash::StashEntry& stash) {
  return model::path_tree::build_rows(stash.paths, false);
}

std::uint16_t measure_branch_rows(std::span<const git::BranchRef> branches, std::uint16_t widest) {
  return widest_of(branches, widest, branch_row_text);
}

std::uint16_t measure_tag_rows(std::span<const git::TagRef> tags, std::uint16_t widest) {
  return widest_of(tags, widest, tag_row_text);
}

std::uint16_t measure_remote_rows(std::span<const git::remote::RemoteEntry> remotes, std::uint16_t widest) {
  return widest_of(remotes, widest, remote_row_text);
}

std::uint16_t measure_stash_rows(std::span<const git::stash::StashEntry> stashes, const StashKeySet& expanded,
                                 std::uint16_t widest, std::size_t* rows, const ExpandedTreesMemo* trees) {
  std::size_t count = 0;
  for (const auto& stash : stashes) {
    // The open state goes into the row text as well as deciding whether file rows are counted.
    const bool open = expanded.contains(stash.key);
    widest = std::max(widest, row_width(stash_row_text(stash, open)));
    count += 1;
    if (!open) continue;
    // With no memo, or no tree in it for this stash, the tree is built below just to be measured.
    // Either way the count grows by the tree's rows: three stashes with one expanded to four rows
    // make 7.
    if (const FileTreeMemo* tree = trees != nullptr ? trees->stash_tree(stash) : nullptr) {
      widest = std::max(widest, tree->widest);
      count += tree->rows.size();
      continue;
    }
    auto files = stash_file_rows(stash);
    widest = measure_path_rows(files, widest);
    count += files.size();
  }
  if (rows != nullptr) *rows = count;
  return widest;
}

}  // namespace ovix::app
