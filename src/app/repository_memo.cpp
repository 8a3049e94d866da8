#include "app/repository_memo.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "app/changes_row.hpp"
#include "app/context_summary.hpp"

namespace ovix::app {

namespace {

using model::path_tree::RowKind;
using model::path_tree::TreeRow;

// The order tree_rows come in: by path, a folder before a file of the same path.
bool before(const TreeRow& a, const TreeRow& b) {
  const auto order = git::compare_paths(a.path.native(), b.path.native());
  if (order != 0) return order < 0;
  return a.kind == RowKind::Folder && b.kind == RowKind::File;
}

struct RowMeasures {
  std::uint16_t widest = 0;            // measure_changes_rows of the rows
  std::vector<std::uint32_t> covered;  // RepositoryMemo::tree_covered
};

// The widest row and the entries each row stands for, in one walk of the rows beside the status
// map: each walk of 100,000 entries costs milliseconds in cache misses. A folder's entries end
// where the first later row that is not at or below it starts (rows hidden under a collapsed
// folder are that folder's).
RowMeasures measure_rows(const model::RepositoryContext& context, std::span<const TreeRow> rows,
                         const git::PathSet& collapsed) {
  const auto& map = context.status_map;
  RowMeasures out;
  auto& covered = out.covered;
  covered.assign(rows.size(), 0);
  auto entry = map.begin();
  std::uint32_t at = 0;  // the position of `entry` in the map
  auto folder = context.folder_map.begin();
  struct Open {
    std::size_t row;
    std::uint32_t first;  // the position of the folder's first entry below it
  };
  std::vector<Open> open;
  auto close = [&](std::string_view next) {
    while (!open.empty() && !git::is_at_or_below(rows[open.back().row].path.native(), next)) {
      covered[open.back().row] = at - open.back().first;
      open.pop_back();
    }
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TreeRow& row = rows[i];
    const std::string_view path = row.path.native();
    while (entry != map.end() && git::compare_paths(entry->first.native(), path) < 0) {
      ++entry;
      ++at;
    }
    close(path);
    const bool equal = entry != map.end() && git::paths_equal(entry->first.native(), path);
    std::uint16_t width = 0;
    if (row.kind == RowKind::File) {
      covered[i] = equal ? 1 : 0;
      // Rows out of order fall back to a search, as measure_changes_rows does.
      const auto found = equal ? entry : map.find(row.path);
      const bool known = found != map.end();
      width = changes_row_width(row, known ? model::file_state(found->second) : model::PathState{},
                                known ? &found->second : nullptr, false);
    } else {
      // An entry of the folder's own path is not below it.
      open.push_back({i, at + (equal ? 1U : 0U)});
      while (folder != context.folder_map.end() && git::compare_paths(folder->first.native(), path) < 0) ++folder;
      const bool folder_equal = folder != context.folder_map.end() && git::paths_equal(folder->first.native(), path);
      const auto found = folder_equal ? folder : context.folder_map.find(row.path);
      width = changes_row_width(row, found != context.folder_map.end() ? found->second : model::PathState{}, nullptr,
                                collapsed.contains(row.path));
    }
    out.widest = std::max(out.widest, width);
  }
  at = static_cast<std::uint32_t>(map.size());
  while (!open.empty()) {
    covered[open.back().row] = at - open.back().first;
    open.pop_back();
  }
  return out;
}

}  // namespace

std::optional<std::size_t> RepositoryMemo::row_position(const TreeRow& row) const {
  const auto found = std::ranges::lower_bound(tree_rows, row, before);
  if (found == tree_rows.end() || *found != row) return std::nullopt;
  return static_cast<std::size_t>(found - tree_rows.begin());
}

std::shared_ptr<const RepositoryMemo> build_repository_memo(const RepositoryContextState& repository,
                                                            const git::PathSet& collapsed) {
  auto memo = std::make_shared<RepositoryMemo>();
  memo->repository = repository;
  memo->collapsed = collapsed;
  if (const auto* context = repository.ready()) {
    memo->tree_rows = context->tree_rows(collapsed);
    auto measures = measure_rows(*context, memo->tree_rows, collapsed);
    memo->widest_tree_row = measures.widest;
    memo->tree_covered = std::move(measures.covered);
  }
  auto summary = context_state_summary(repository);
  memo->context_lines = std::move(summary.lines);
  memo->context_header_lines = summary.header_lines;
  return memo;
}

git::PathSet collapsed_in(const model::RepositoryContext& context, const git::PathSet& collapsed) {
  git::PathSet kept;
  for (const auto& folder : collapsed) {
    if (context.folder_map.contains(folder)) kept.insert(kept.end(), folder);
  }
  return kept;
}

std::shared_ptr<const RepositoryMemo> build_load_memo(std::shared_ptr<const model::RepositoryContext> context,
                                                      const git::PathSet& collapsed) {
  auto kept = collapsed_in(*context, collapsed);
  return build_repository_memo({RepositoryContextState::Ready{std::move(context)}}, kept);
}

}  // namespace ovix::app
