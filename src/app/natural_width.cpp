/*
 * Finds the width the focused route's pane needs to show its widest line. natural_master_width
 * drops the repository and tree memos that were not built from these inputs, then passes control
 * to one function per kind of route. Each of those feeds its title, its list or the message
 * replacing it, and its search line into a Widest. Widths of long lists are checked against their
 * memo where they are used, because one list may be stale while another still matches.
 */
#include "app/natural_width.hpp"

#include <algorithm>

#include "app/changes_row.hpp"
#include "app/context_summary.hpp"
#include "app/history_rows.hpp"
#include "app/path_rows.hpp"
#include "model/path_tree/build_rows.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

namespace {

using tui::sat_add;
using tui::sat_sub;

// The tab bar, the status row, the footer and the pane's two borders.
constexpr std::uint16_t kFrameRows = 5;

// Collects the widest line seen.
struct Widest {
  std::uint16_t value = 0;
  void text(std::string_view t) { value = std::max(value, widest_line(t)); }
  void row(const RowText& r) { value = std::max(value, row_width(r)); }
  // A list of `rows` rows whose widest is `list`; one more column for the scrollbar when the
  // rows outnumber the `room` there is.
  void list(std::uint16_t list, std::size_t rows, std::uint16_t room) {
    // With 20 rows of room, a list 40 wide needs 40 columns for 20 rows and 41 for 21.
    value = std::max(value, rows > room ? sat_add(list, 1) : list);
  }
  void search(const SearchLineState& s) {
    if (s.shown()) text(search_line_text(s));
  }
};

std::uint16_t search_lines(const SearchLineState& s) { return s.shown() ? 1 : 0; }

std::uint16_t changes_width(const NaturalWidthInputs& in, const RepositoryContextState& repository,
                            const RepositoryMemo* memo) {
  const ChangesWidthInputs& c = in.changes;
  static const git::PathSet kNone;
  const git::PathSet& collapsed = c.collapsed != nullptr ? *c.collapsed : kNone;
  // A valid memo brings its own rows, which take precedence over those the caller passed.
  const std::span<const model::path_tree::TreeRow> tree_rows = memo != nullptr ? memo->tree_rows : c.tree_rows;
  Widest w;
  w.text(changes_title(repository, in.refresh_running));
  const auto* context = repository.ready();
  // The list branch dereferences context, so it depends on a message being returned whenever no
  // context is ready.
  if (auto message = changes_message(repository, context != nullptr && !tree_rows.empty())) {
    w.text(message->text);
  } else {
    const std::uint16_t rows =
        memo != nullptr ? memo->widest_tree_row : measure_changes_rows(*context, tree_rows, collapsed);
    // A terminal 24 rows high leaves 19 for the list, or 18 with a search line; a very low one
    // leaves 0 instead of wrapping round.
    w.list(rows, tree_rows.size(), sat_sub(sat_sub(in.terminal_height, kFrameRows), search_lines(c.search)));
  }
  w.search(c.search);
  return w.value;
}

std::uint16_t history_width(const NaturalWidthInputs& in, const ExpandedTreesMemo* trees) {
  const ListWidthsMemo* lists = in.lists;
  const HistoryWidthInputs& h = in.history;
  static const model::history::HistoryRows kNoEntries;
  const auto& entries = h.entries != nullptr ? *h.entries : kNoEntries;
  Widest w;
  w.text(history_title(entries.size(), h.capped, h.page_loading));
  // A page failure takes the place of the list and ends the measure, so the search line does not
  // count here.
  if (h.page_failure) {
    w.text(history_page_failure(*h.page_failure).text);
    return w.value;
  }
  if (entries.empty()) w.text(history_empty().text);
  // The memo must match both the identity and the length of the rows, since a page can be appended
  // in place.
  std::uint16_t rows =
      lists != nullptr && lists->measured(h.entries) ? lists->commit_rows : measure_commit_rows(entries, 0);
  std::size_t count = entries.size();
  // Files loaded for another commit than the expanded one are ignored; until its own arrive, only
  // the commit rows count.
  if (h.expanded_commit && h.commit_files != nullptr && h.commit_files->commit == *h.expanded_commit) {
    if (trees != nullptr && trees->commit_tree) {
      rows = std::max(rows, trees->commit_tree->widest);
      count += trees->commit_tree->rows.size();
    } else {
      auto tree = model::path_tree::build_rows(h.commit_files->paths, true);
      // The commit width goes in as the starting value, so the result covers commits and files.
      // Both also share one row count: 300 commits and 12 file rows are 312 rows against the room.
      rows = measure_path_rows(tree, rows);
      count += tree.size();
    }
  }
  w.list(rows, count, sat_sub(sat_sub(in.terminal_height, kFrameRows), search_lines(h.search)));
  w.search(h.search);
  return w.value;
}

std::uint16_t context_width(const NaturalWidthInputs& in, ContextTab tab, const RepositoryContextState& repository,
                            const RepositoryMemo* memo, const ExpandedTreesMemo* trees) {
  const ContextWidthInputs& c = in.context;
  static const std::optional<git::remote::ConfiguredUpstream> kNoUpstream;
  static const StashKeySet kNoneExpanded;
  Widest w;
  w.text(context_title(tab));
  if (memo != nullptr) {
    for (const auto& line : memo->context_lines) w.row(line);
  } else {
    for (const auto& line : context_state_lines(repository)) w.row(line);
  }
  w.row(upstream_line(c.upstream != nullptr ? *c.upstream : kNoUpstream));

  std::optional<std::string_view> failure;
  switch (tab) {
    case ContextTab::Branches:
    case ContextTab::Tags:
      failure = c.refs_failure;
      break;
    case ContextTab::Remotes:
      failure = c.remotes_failure;
      break;
    case ContextTab::Stashes:
      failure = c.stashes_failure;
      break;
  }
  // A failure replaces only the list; unlike in history_width, the search line is still measured
  // afterwards.
  if (failure) {
    w.text(context_list_failure(*failure).text);
  } else {
    std::uint16_t rows = 0;
    std::size_t count = 0;
    using M = ListWidthsMemo;
    const ListWidthsMemo* lists = in.lists;
    switch (tab) {
      case ContextTab::Branches:
        rows = lists != nullptr && M::same(lists->branches, c.branches) ? lists->branch_rows
                                                                        : measure_branch_rows(c.branches, 0);
        count = c.branches.size();
        break;
      case ContextTab::Tags:
        rows = lists != nullptr && M::same(lists->tags, c.tags) ? lists->tag_rows : measure_tag_rows(c.tags, 0);
        count = c.tags.size();
        break;
      case ContextTab::Remotes:
        rows = lists != nullptr && M::same(lists->remotes, c.remotes) ? lists->remote_rows
                                                                      : measure_remote_rows(c.remotes, 0);
        count = c.remotes.size();
        break;
      case ContextTab::Stashes:
        // The row count is written through the pointer, because the expanded stashes matter to it
        // and c.stashes.size() would not reflect them.
        rows = measure_stash_rows(c.stashes, c.expanded_stashes != nullptr ? *c.expanded_stashes : kNoneExpanded, 0,
                                  &count, trees);
        break;
    }
    const std::uint16_t header_lines = memo != nullptr ? memo->context_header_lines : context_header_lines(repository);
    // The lines above the list lower its room: at 30 rows high, 4 header lines and a search line
    // leave 20.
    const std::uint16_t header = sat_add(header_lines, search_lines(c.search));
    w.list(rows, count, sat_sub(sat_sub(in.terminal_height, kFrameRows), header));
  }
  w.search(c.search);
  return w.value;
}

}  // namespace

std::uint16_t natural_master_width(const NaturalWidthInputs& in) {
  static const RepositoryContextState kDiscovering;
  const RepositoryContextState& repository = in.repository != nullptr ? *in.repository : kDiscovering;
  static const git::PathSet kNone;
  // Checked again here although layout_inputs has done so, as this function accepts inputs from
  // any caller.
  const RepositoryMemo* memo =
      in.memo != nullptr &&
              in.memo->built_from(repository, in.changes.collapsed != nullptr ? *in.changes.collapsed : kNone)
          ? in.memo
          : nullptr;
  static const StashKeySet kNoneExpanded;
  // One check covers the commit files, the stashes and the expanded set together, so a change in
  // one of them has both kinds of tree measured afresh.
  const ExpandedTreesMemo* trees =
      in.trees != nullptr && in.trees->built_from(
                                 in.history.commit_files, in.context.stashes,
                                 in.context.expanded_stashes != nullptr ? *in.context.expanded_stashes : kNoneExpanded)
          ? in.trees
          : nullptr;
  std::uint16_t widest = 0;
  switch (in.route) {
    case Route::Changes: widest = changes_width(in, repository, memo); break;
    case Route::History: widest = history_width(in, trees); break;
    case Route::Branches:
    case Route::Tags:
    case Route::Remotes:
    case Route::Stashes:
      // This relies on the context routes having the order of ContextTab, two higher: route value
      // 2 becomes tab 0. Changing either enum must keep that offset.
      widest =
          context_width(in, static_cast<ContextTab>(static_cast<std::uint8_t>(in.route) - 2), repository, memo, trees);
      break;
  }
  // The addition saturates: a width of 65535 stays there, where plain 16-bit arithmetic would wrap
  // to 1.
  return sat_add(widest, 2);
}

}  // namespace ovix::app
