#pragma once

// The file trees the History and Context panes expand: the expanded commit's changed paths and
// each expanded stash's paths, as tree rows with their drawing prefixes and their widest row.
// Building one walks every path (a 10,000-file commit takes milliseconds), so the application
// builds them when their inputs change (files loaded, stashes reloaded, a stash expanded) and
// shares them, never changed, with every snapshot; a frame then only draws the rows it shows.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/context_selection.hpp"
#include "git/history/changed_paths.hpp"
#include "git/stash/stash_entry.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::app {

struct FileTreeMemo {
  std::vector<model::path_tree::TreeRow> rows;
  std::vector<std::string> prefixes;  // path_tree::row_prefixes of `rows`
  std::uint16_t widest = 0;           // measure_path_rows of `rows`
};

// Takes the rows and works out their prefixes and width.
std::shared_ptr<const FileTreeMemo> file_tree_memo(std::vector<model::path_tree::TreeRow> rows);

struct ExpandedTreesMemo {
  // The expanded commit's paths it was built from, by identity; none without an expanded tree.
  std::shared_ptr<const git::history::ChangedPaths> commit_files;
  std::shared_ptr<const FileTreeMemo> commit_tree;  // path_tree::build_rows(paths, true)

  struct Stash {
    git::stash::StashKey key;
    std::vector<std::filesystem::path> paths;  // the input, compared by value
    std::shared_ptr<const FileTreeMemo> tree;  // app::stash_file_rows of the stash
  };
  std::vector<Stash> stashes;  // the expanded ones, in list order

  // The tree of that stash when it was built from exactly these paths.
  const FileTreeMemo* stash_tree(const git::stash::StashEntry& stash) const;

  // Whether it was built from exactly these inputs: the same commit files (by identity) and, in
  // list order, the same expanded stashes with the same paths.
  bool built_from(const git::history::ChangedPaths* files, std::span<const git::stash::StashEntry> list,
                  const StashKeySet& expanded) const;
};

// The memo for these inputs: `previous` itself when built from them, else a new one sharing
// every tree of `previous` whose input is unchanged.
std::shared_ptr<const ExpandedTreesMemo> refresh_expanded_trees(
    const std::shared_ptr<const ExpandedTreesMemo>& previous,
    const std::shared_ptr<const git::history::ChangedPaths>& commit_files,
    std::span<const git::stash::StashEntry> stashes, const StashKeySet& expanded_stashes);

}  // namespace ovix::app
