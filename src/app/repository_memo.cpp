#include "app/repository_memo.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/changes_row.hpp"
#include "app/context_summary.hpp"
#include "model/tree_row_walk.hpp"
#include "platform/release_off_thread.hpp"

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

// The widest row and the entries each row stands for, taken as the rows are made: each walk of
// 100,000 entries costs milliseconds in cache misses. A folder's entries end where the first
// later row that is not at or below it starts (rows hidden under a collapsed folder are that
// folder's).
class RowMeasures {
 public:
  RowMeasures(const model::RepositoryContext& context, const git::PathSet& collapsed)
      : context_(context), collapsed_(collapsed) {
    covered.reserve(context.folder_map.size() + context.status_map.size());
  }

  std::uint16_t widest = 0;            // measure_changes_rows of the rows
  std::vector<std::uint32_t> covered;  // RepositoryMemo::tree_covered

  void add(const TreeRow& row, const model::TreeRowSource& source) {
    const std::string_view path = row.path.native();
    const auto at = static_cast<std::uint32_t>(source.entries_before);
    close(path, at);
    std::uint16_t width = 0;
    if (row.kind == RowKind::File) {
      covered.push_back(1);
      width = changes_row_width(row, model::file_state(*source.entry), source.entry, false);
    } else {
      // An entry of the folder's own path is not below it.
      const auto& map = context_.status_map;
      const bool own_entry = at < map.size() && git::paths_equal(map.begin()[at].first.native(), path);
      open_.push_back({covered.size(), at + (own_entry ? 1U : 0U), row.path});
      covered.push_back(0);
      width = changes_row_width(row, *source.folder, nullptr, collapsed_.contains(row.path));
    }
    widest = std::max(widest, width);
  }

  // Closes the folders still open once every row is in.
  void finish() {
    while (!open_.empty()) pop(static_cast<std::uint32_t>(context_.status_map.size()));
  }

 private:
  struct Open {
    std::size_t row;
    std::uint32_t first;  // the position of the folder's first entry below it
    git::RepoPath path;   // a copy: the rows being made may move
  };

  // Closes each open folder that `next`, ordered at the entry at position `at`, is not at or below.
  void close(std::string_view next, std::uint32_t at) {
    while (!open_.empty() && !git::is_at_or_below(open_.back().path.native(), next)) pop(at);
  }

  // Closes the innermost open folder, its entries ending before position `at`.
  void pop(std::uint32_t at) {
    covered[open_.back().row] = at - open_.back().first;
    open_.pop_back();
  }

  const model::RepositoryContext& context_;
  const git::PathSet& collapsed_;
  std::vector<Open> open_;
};

// The rows of `context`, made in one walk straight into the memo's array, their widest and the
// entries each stands for.
void measure_rows(const model::RepositoryContext& context, const git::PathSet& collapsed, RepositoryMemo& memo) {
  memo.tree_rows.reserve(context.folder_map.size() + context.status_map.size());
  RowMeasures measures(context, collapsed);
  model::append_tree_rows(context, collapsed, memo.tree_rows,
                          [&](const TreeRow& row, const auto& source) { measures.add(row, source); });
  measures.finish();
  memo.widest_tree_row = measures.widest;
  memo.tree_covered = std::move(measures.covered);
}

}  // namespace

std::optional<std::size_t> RepositoryMemo::row_position(const TreeRow& row) const {
  const auto found = std::ranges::lower_bound(tree_rows, row, before);
  if (found == tree_rows.end() || *found != row) return std::nullopt;
  return static_cast<std::size_t>(found - tree_rows.begin());
}

std::shared_ptr<const RepositoryMemo> build_repository_memo(const RepositoryContextState& repository,
                                                            const git::PathSet& collapsed) {
  auto memo = platform::share_released_off_thread(std::make_unique<RepositoryMemo>());
  memo->repository = repository;
  memo->collapsed = collapsed;
  if (const auto* context = repository.ready()) measure_rows(*context, collapsed, *memo);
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
