/*
 * Turns path lists into drawable tree rows and reuses earlier results while their inputs stay the
 * same. `refresh_expanded_trees` first asks the previous memo whether it was built from the
 * current inputs; if not, it assembles a new one, taking over each tree that still matches. Commit
 * files are matched by pointer, stashes by key and path list. Memos are handed out as pointers to
 * const, so an old and a new one can share trees.
 */
#include "app/file_tree_memo.hpp"

#include <algorithm>
#include <utility>

#include "app/app_snapshot.hpp"
#include "app/context_rows.hpp"
#include "app/path_rows.hpp"
#include "model/path_tree/build_rows.hpp"
#include "model/path_tree/row_prefix.hpp"

namespace ovix::app {

namespace {

// Equal byte for byte; cheaper than comparing paths component by component.
bool same_paths(std::span<const std::filesystem::path> a, std::span<const std::filesystem::path> b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) { return x.native() == y.native(); });
}

// The key alone is not enough: a stash with the same key but other paths needs a new tree.
bool built_for(const ExpandedTreesMemo::Stash& kept, const git::stash::StashEntry& stash) {
  return kept.key == stash.key && same_paths(kept.paths, stash.paths);
}

}  // namespace

std::shared_ptr<const FileTreeMemo> file_tree_memo(std::vector<model::path_tree::TreeRow> rows) {
  auto memo = std::make_shared<FileTreeMemo>();
  memo->prefixes = model::path_tree::row_prefixes(rows);
  memo->widest = measure_path_rows(rows, 0);
  // Moved last, since the prefixes and the width are worked out from `rows`.
  memo->rows = std::move(rows);
  return memo;
}

const FileTreeMemo* ExpandedTreesMemo::stash_tree(const git::stash::StashEntry& stash) const {
  const auto found = std::ranges::find_if(stashes, [&](const Stash& s) { return s.key == stash.key; });
  return found != stashes.end() && built_for(*found, stash) ? found->tree.get() : nullptr;
}

bool ExpandedTreesMemo::built_from(const git::history::ChangedPaths* files,
                                   std::span<const git::stash::StashEntry> list, const StashKeySet& expanded) const {
  if (commit_files.get() != files) return false;
  // Walks the list and the kept stashes in step. With A and C expanded out of A, B, C, B is
  // skipped and C must match `stashes[1]`; a reordered, changed or newly expanded stash fails.
  std::size_t kept = 0;
  for (const auto& stash : list) {
    if (!expanded.contains(stash.key)) continue;
    if (kept == stashes.size() || !built_for(stashes[kept], stash)) return false;
    ++kept;
  }
  // Kept stashes left over mean that one was collapsed or has gone from the list.
  return kept == stashes.size();
}

std::shared_ptr<const ExpandedTreesMemo> refresh_expanded_trees(
    const std::shared_ptr<const ExpandedTreesMemo>& previous,
    const std::shared_ptr<const git::history::ChangedPaths>& commit_files,
    std::span<const git::stash::StashEntry> stashes, const StashKeySet& expanded_stashes) {
  if (previous && previous->built_from(commit_files.get(), stashes, expanded_stashes)) return previous;
  auto memo = std::make_shared<ExpandedTreesMemo>();
  memo->commit_files = commit_files;
  if (commit_files) {
    // A previous memo holding this same non-null pointer also holds the tree built from it.
    memo->commit_tree = previous && previous->commit_files == commit_files
                            ? previous->commit_tree
                            : file_tree_memo(model::path_tree::build_rows(commit_files->paths, true));
  }
  for (const auto& stash : stashes) {
    if (!expanded_stashes.contains(stash.key)) continue;
    std::shared_ptr<const FileTreeMemo> tree;
    if (previous) {
      const auto old = std::ranges::find_if(previous->stashes, [&](const auto& s) { return built_for(s, stash); });
      if (old != previous->stashes.end()) tree = old->tree;
    }
    if (!tree) tree = file_tree_memo(stash_file_rows(stash));
    // Appended in list order, which `built_from` relies on.
    memo->stashes.push_back({stash.key, stash.paths, std::move(tree)});
  }
  return memo;
}

std::shared_ptr<const ExpandedTreesMemo> expanded_trees_of(const AppSnapshot& snapshot) {
  return refresh_expanded_trees(snapshot.expanded_trees, snapshot.commit_files, snapshot.stashes,
                                snapshot.view.context_pane.expanded_stashes);
}

}  // namespace ovix::app
