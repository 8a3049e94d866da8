/*
 * Turns the snapshot's branches, tags, remotes and stashes into styled rows, each carrying the
 * identity that selection, search matches and clicks compare. The flat lists are cut to the wanted
 * window by index alone. The stash list is a sequence of stash rows, each followed by its file
 * rows when expanded, so its window is found by walking the stashes and counting. The row count
 * and the row builder must be given the same trees, or their indices no longer agree.
 */
#include "ui/context/context_rows.hpp"

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

#include "app/app.hpp"
#include "app/context_rows.hpp"
#include "app/file_tree_memo.hpp"
#include "theme/role_style.hpp"
#include "ui/row_line.hpp"

namespace ovix::ui::context {

namespace {

using app::ContextSelection;
using theme::StyleRole;

// A match outranks the cursor: a selected row that is also a match gets Marked here.
tui::Style line_style(const ContextSelection& key, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                      const MatchSet& matches) {
  if (matches.contains(key)) return theme::role_style(theme, StyleRole::Marked);
  const auto selected = app::App::selection_identity(snapshot.view.context_pane);
  if (selected && *selected == key) return theme::role_style(theme, StyleRole::ListCursor);
  return theme::role_style(theme, StyleRole::Text);
}

ContextListRow styled_row(ContextSelection key, const app::RowText& text, const app::AppSnapshot& snapshot,
                          const theme::Theme& theme, const MatchSet& matches) {
  // The style is worked out from `key` before the key is moved into the row; the other order would
  // compare a moved-from key.
  tui::Line line = row_line(text, theme, line_style(key, snapshot, theme, matches));
  return {std::move(key), std::move(line), std::nullopt};
}

}  // namespace

// The kind is compared first, so keys of different kinds never reach the visit and the std::get
// below finds the type it asks for.
bool SelectionLess::operator()(const ContextSelection& a, const ContextSelection& b) const {
  if (a.value.index() != b.value.index()) return a.value.index() < b.value.index();
  return std::visit(
      [&](const auto& left) {
        using T = std::decay_t<decltype(left)>;
        const T& right = std::get<T>(b.value);
        if constexpr (std::is_same_v<T, ContextSelection::Stash>) {
          return app::StashKeyLess{}(left.key, right.key);
        } else if constexpr (std::is_same_v<T, ContextSelection::StashFile>) {
          // Files order by stash key, then by row. Asking the key order both ways tells equal keys
          // from greater ones; without the second test the order would not be strict.
          if (app::StashKeyLess{}(left.key, right.key)) return true;
          if (app::StashKeyLess{}(right.key, left.key)) return false;
          return left.row < right.row;
        } else {
          return left.name < right.name;
        }
      },
      a.value);
}

ContextListRow branch_row(const git::BranchRef& branch, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                          const MatchSet& matches) {
  return styled_row({ContextSelection::Branch{branch.full_name}}, app::branch_row_text(branch), snapshot, theme,
                    matches);
}

ContextListRow tag_row(const git::TagRef& tag, const app::AppSnapshot& snapshot, const theme::Theme& theme,
                       const MatchSet& matches) {
  return styled_row({ContextSelection::Tag{tag.full_name}}, app::tag_row_text(tag), snapshot, theme, matches);
}

ContextListRow remote_row(const git::remote::RemoteEntry& remote, const app::AppSnapshot& snapshot,
                          const theme::Theme& theme, const MatchSet& matches) {
  return styled_row({ContextSelection::Remote{remote.key}}, app::remote_row_text(remote), snapshot, theme, matches);
}

// File rows take neither the match nor the cursor style. `prefixes` runs parallel to `rows`, so
// both need the same length.
std::vector<ContextListRow> stash_file_rows(const git::stash::StashEntry& stash, const app::FileTreeMemo& tree,
                                            const theme::Theme& theme) {
  std::vector<ContextListRow> out;
  out.reserve(tree.rows.size());
  for (std::size_t i = 0; i < tree.rows.size(); ++i) {
    out.push_back(render_tree_file_row({ContextSelection::StashFile{tree.rows[i], stash.key}}, tree.rows[i],
                                       tree.prefixes[i], theme));
  }
  return out;
}

namespace {

// Rows [first, first + count) of a list whose row i is make(i).
template <class Make>
std::vector<ContextListRow> window(std::size_t size, std::size_t first, std::size_t count, Make make) {
  std::vector<ContextListRow> out;
  // The end is clipped to the list without ever adding a huge count. Size 10, first 8, count 5
  // gives 8 + min(5, 2) = 10; first 12 gives 12 + 0, an empty window; the default count becomes
  // size - first.
  const std::size_t end = first + std::min(count, size - std::min(first, size));
  out.reserve(end - std::min(first, end));
  for (std::size_t i = first; i < end; ++i) out.push_back(make(i));
  return out;
}

}  // namespace

StashTrees stash_trees(const app::AppSnapshot& snapshot) {
  // The memo holds the expanded stashes' trees in list order.
  const auto memo = app::expanded_trees_of(snapshot);
  StashTrees trees(snapshot.stashes.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < trees.size(); ++i) {
    if (snapshot.view.context_pane.expanded_stashes.contains(snapshot.stashes[i].key)) {
      // `kept` moves on only for expanded stashes. With three stashes and just the second
      // expanded, the result is null, memo entry 0, null. This needs one memo entry for each
      // expanded stash in the list.
      trees[i] = memo->stashes[kept++].tree;
    }
  }
  return trees;
}

std::size_t tab_row_count(const app::AppSnapshot& snapshot, const StashTrees& trees) {
  switch (snapshot.view.context_pane.tab) {
    case app::ContextTab::Branches: return snapshot.branches.size();
    case app::ContextTab::Tags: return snapshot.tags.size();
    case app::ContextTab::Remotes: return snapshot.remotes.size();
    case app::ContextTab::Stashes: break;
  }
  // Each stash has a row of its own, plus one per file when it has a tree: three stashes, one
  // expanded with 4 files, make 7 rows.
  std::size_t n = snapshot.stashes.size();
  for (const auto& tree : trees) n += tree ? tree->rows.size() : 0;
  return n;
}

std::vector<ContextListRow> tab_rows(const app::AppSnapshot& snapshot, const theme::Theme& theme,
                                     const MatchSet& matches, std::size_t first, std::size_t count,
                                     const StashTrees* trees) {
  switch (snapshot.view.context_pane.tab) {
    case app::ContextTab::Branches:
      return window(snapshot.branches.size(), first, count,
                    [&](std::size_t i) { return branch_row(snapshot.branches[i], snapshot, theme, matches); });
    case app::ContextTab::Tags:
      return window(snapshot.tags.size(), first, count,
                    [&](std::size_t i) { return tag_row(snapshot.tags[i], snapshot, theme, matches); });
    case app::ContextTab::Remotes:
      return window(snapshot.remotes.size(), first, count,
                    [&](std::size_t i) { return remote_row(snapshot.remotes[i], snapshot, theme, matches); });
    case app::ContextTab::Stashes: break;
  }
  // `own` is filled only when the caller passed no trees, and it outlives the reference, which
  // spares copying the caller's.
  const StashTrees own = trees == nullptr ? stash_trees(snapshot) : StashTrees();
  const StashTrees& built = trees == nullptr ? own : *trees;
  std::vector<ContextListRow> out;
  std::size_t at = 0;  // the index of the next row
  // A stash row is built when its index has reached the window and the window is not yet full.
  const auto wanted = [&] { return at >= first && out.size() < count; };
  for (std::size_t s = 0; s < snapshot.stashes.size() && s < built.size(); ++s) {
    if (out.size() >= count) break;
    const auto& stash = snapshot.stashes[s];
    const bool expanded = built[s] != nullptr;
    if (wanted()) {
      ContextListRow row = styled_row({ContextSelection::Stash{stash.key}}, app::stash_row_text(stash, expanded),
                                      snapshot, theme, matches);
      // The key here makes the pane add a toggle entry for the row.
      row.toggle = stash.key;
      out.push_back(std::move(row));
    }
    // Counted even when the row was not built, so that `at` stays an index into the whole list.
    ++at;
    if (!expanded) continue;
    const auto& tree = built[s];
    const std::size_t size = tree->rows.size();
    // Skip the file rows before the window without styling them.
    std::size_t i = first > at ? std::min(first - at, size) : 0;
    at += i;
    // For first 3 and count 3, with 4 files under stash 0: its row is index 0 and skipped, i
    // starts at min(3 - 1, 4) = 2, files 2 and 3 become rows 3 and 4, and stash 1 follows as row
    // 5.
    for (; i < size && out.size() < count; ++i, ++at) {
      out.push_back(render_tree_file_row({ContextSelection::StashFile{tree->rows[i], stash.key}}, tree->rows[i],
                                         tree->prefixes[i], theme));
    }
    // Adds the files left over when the window filled up early, so `at` points to the next stash's
    // row again.
    at += size - i;
  }
  return out;
}

}  // namespace ovix::ui::context
