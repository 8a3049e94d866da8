#include "app/file_tree_memo.hpp"

#include <algorithm>
#include <utility>

#include "app/context_rows.hpp"
#include "model/path_tree/build_rows.hpp"
#include "model/path_tree/row_prefix.hpp"

namespace ovix::app {

std::shared_ptr<const FileTreeMemo> file_tree_memo(std::vector<model::path_tree::TreeRow> rows) {
  auto memo = std::make_shared<FileTreeMemo>();
  memo->prefixes = model::path_tree::row_prefixes(rows);
  memo->rows = std::move(rows);
  return memo;
}

const FileTreeMemo* ExpandedTreesMemo::stash_tree(const git::stash::StashEntry& stash) const {
  const auto found = std::ranges::find_if(stashes, [&](const Stash& s) { return s.key == stash.key; });
  return found != stashes.end() && found->paths == stash.paths ? found->tree.get() : nullptr;
}

std::shared_ptr<const ExpandedTreesMemo> refresh_expanded_trees(
    const std::shared_ptr<const ExpandedTreesMemo>& previous,
    const std::shared_ptr<const git::history::ChangedPaths>& commit_files,
    const std::vector<git::stash::StashEntry>& stashes, const StashKeySet& expanded_stashes) {
  const auto expanded = [&](const git::stash::StashEntry& s) { return expanded_stashes.contains(s.key); };
  if (previous && previous->commit_files == commit_files) {
    // Unchanged when every expanded stash has its tree, in order, and nothing else is kept.
    std::size_t kept = 0;
    bool same = true;
    for (const auto& stash : stashes) {
      if (!expanded(stash)) continue;
      same = same && kept < previous->stashes.size() && previous->stashes[kept].key == stash.key &&
             previous->stashes[kept].paths == stash.paths;
      ++kept;
    }
    if (same && kept == previous->stashes.size()) return previous;
  }
  auto memo = std::make_shared<ExpandedTreesMemo>();
  memo->commit_files = commit_files;
  if (commit_files) {
    memo->commit_tree = previous && previous->commit_files == commit_files
                            ? previous->commit_tree
                            : file_tree_memo(model::path_tree::build_rows(commit_files->paths, true));
  }
  for (const auto& stash : stashes) {
    if (!expanded(stash)) continue;
    const FileTreeMemo* old = previous ? previous->stash_tree(stash) : nullptr;
    std::shared_ptr<const FileTreeMemo> tree;
    if (old != nullptr) {
      const auto same = std::ranges::find_if(previous->stashes, [&](const auto& s) { return s.tree.get() == old; });
      tree = same->tree;
    } else {
      tree = file_tree_memo(stash_file_rows(stash));
    }
    memo->stashes.push_back({stash.key, stash.paths, std::move(tree)});
  }
  return memo;
}

}  // namespace ovix::app
