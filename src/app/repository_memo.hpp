#pragma once

// What the panes show of one repository context state and one collapsed set, worked out once:
// the visible Changes tree rows (drawn indented by depth, so no drawing prefixes are kept), the
// widest of those rows, and the Context summary lines that follow from the context. Each of them
// walks every changed path (over 100,000 paths, tens of milliseconds), far too slow for a frame
// or a key, so the application builds the memo when one of the two inputs changes and shares
// it, never changed, with every snapshot.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/repository_context_state.hpp"
#include "app/row_text.hpp"
#include "git/path_order.hpp"
#include "model/path_tree/tree_row.hpp"
#include "platform/large_blocks.hpp"

namespace ovix::app {

struct RepositoryMemo {
  // The inputs it was built from; a ready state holds its context, so the context stays alive.
  RepositoryContextState repository;
  git::PathSet collapsed;

  // RepositoryContext::tree_rows(collapsed), in huge pages when large
  platform::HugePageVector<model::path_tree::TreeRow> tree_rows;
  std::uint16_t widest_tree_row = 0;                  // measure_changes_rows of tree_rows
  // For each row, how many status entries it stands for: 1 or 0 for a file, every entry below
  // it for a folder (they follow one another in the status map from the folder's lower bound).
  std::vector<std::uint32_t> tree_covered;
  std::vector<RowText> context_lines;                 // context_state_lines(repository)
  std::uint16_t context_header_lines = 2;             // context_header_lines(repository)

  // Whether it was built from exactly these inputs (a ready context by identity).
  bool built_from(const RepositoryContextState& state, const git::PathSet& folders) const {
    return repository == state && collapsed == folders;
  }

  // The position of `row` in tree_rows, found by its path: the rows are in path order, a folder
  // before a file of the same path, so a key costs a search instead of a walk of every row.
  std::optional<std::size_t> row_position(const model::path_tree::TreeRow& row) const;
};

std::shared_ptr<const RepositoryMemo> build_repository_memo(const RepositoryContextState& repository,
                                                            const git::PathSet& collapsed);

// The folders of `collapsed` that are still folders of `context`: a collapsed folder that is gone
// is forgotten when a load arrives.
git::PathSet collapsed_in(const model::RepositoryContext& context, const git::PathSet& collapsed);

// The memo a load job builds beside a new context, for the folders the user had collapsed when the
// load was asked for (those still there), so that applying the load walks no path.
std::shared_ptr<const RepositoryMemo> build_load_memo(std::shared_ptr<const model::RepositoryContext> context,
                                                      const git::PathSet& collapsed);

}  // namespace ovix::app
