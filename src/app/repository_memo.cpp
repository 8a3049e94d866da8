#include "app/repository_memo.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "app/changes_row.hpp"
#include "app/context_summary.hpp"
#include "model/tree_row_walk.hpp"
#include "platform/processors.hpp"
#include "platform/release_off_thread.hpp"
#include "platform/side_by_side.hpp"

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
// folder's). The counts go to `covered`, one per row, in the order the rows are made.
class RowMeasures {
 public:
  RowMeasures(const model::RepositoryContext& context, const git::PathSet& collapsed, std::uint32_t* covered)
      : context_(context), collapsed_(collapsed), covered_(covered) {}

  std::uint16_t widest = 0;  // measure_changes_rows of the rows

  void add(const TreeRow& row, const model::TreeRowSource& source) {
    const std::string_view path = row.path.native();
    const auto at = static_cast<std::uint32_t>(source.entries_before);
    close(path, at);
    std::uint16_t width = 0;
    if (row.kind == RowKind::File) {
      covered_[rows_++] = 1;
      width = changes_row_width(row, model::file_state(*source.entry), source.entry, false);
    } else {
      // An entry of the folder's own path is not below it.
      const auto& map = context_.status_map;
      const bool own_entry = at < map.size() && git::paths_equal(map.begin()[at].first.native(), path);
      open_.push_back({rows_, at + (own_entry ? 1U : 0U), row.path});
      covered_[rows_++] = 0;
      width = changes_row_width(row, *source.folder, nullptr, collapsed_.contains(row.path));
    }
    widest = std::max(widest, width);
  }

  // Closes the folders still open once every row is in, their entries ending before position `at`.
  void finish(std::size_t at) {
    while (!open_.empty()) pop(static_cast<std::uint32_t>(at));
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
    covered_[open_.back().row] = at - open_.back().first;
    open_.pop_back();
  }

  const model::RepositoryContext& context_;
  const git::PathSet& collapsed_;
  std::uint32_t* covered_;
  std::size_t rows_ = 0;
  std::vector<Open> open_;
};

// Rows put in place one after another, from `next` on.
struct RowSlots {
  TreeRow* next;
  void push_back(TreeRow row) { *next++ = std::move(row); }
  TreeRow& back() { return next[-1]; }
};

// Below this many entries a stretch of the rows is made on the calling thread.
constexpr std::size_t kEntriesPerStretch = 16'384;
constexpr std::size_t kMostStretches = 4;

// The rows of `context`, their widest and the entries each stands for. Over many entries the rows
// of whole top-level folders are made side by side, each stretch with its own measures (a folder
// closes within its stretch), straight into the memo's arrays: each stretch has room there for
// all of its folders and entries, and the rows a collapsed folder hides leave gaps that are closed
// afterwards. Arrays of their own would be made a page fault at a time.
void measure_rows(const model::RepositoryContext& context, const git::PathSet& collapsed, RepositoryMemo& memo) {
  const std::size_t most =
      std::min({kMostStretches, platform::usable_processors(), context.status_map.size() / kEntriesPerStretch + 1});
  const auto stretches = model::tree_row_stretches(context, most);
  std::vector<std::size_t> firsts{0};
  for (const auto& stretch : stretches) {
    firsts.push_back(firsts.back() + static_cast<std::size_t>(std::distance(stretch.folder, stretch.folder_end) +
                                                              std::distance(stretch.file, stretch.file_end)));
  }
  memo.tree_rows.resize(firsts.back());
  memo.tree_covered.resize(firsts.back());
  std::vector<std::size_t> made(stretches.size());
  std::vector<std::uint16_t> widest(stretches.size());
  std::vector<std::function<void()>> tasks;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    tasks.emplace_back([&, i] {
      const model::TreeRowStretch& stretch = stretches[i];
      RowMeasures measures(context, collapsed, memo.tree_covered.data() + firsts[i]);
      RowSlots slots{memo.tree_rows.data() + firsts[i]};
      model::append_tree_rows(context, collapsed, stretch, slots,
                              [&](const TreeRow& row, const auto& source) { measures.add(row, source); });
      measures.finish(static_cast<std::size_t>(stretch.file_end - context.status_map.begin()));
      made[i] = static_cast<std::size_t>(slots.next - (memo.tree_rows.data() + firsts[i]));
      widest[i] = measures.widest;
    });
  }
  platform::run_side_by_side(tasks);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < stretches.size(); ++i) {
    const auto from = static_cast<std::ptrdiff_t>(firsts[i]);
    const auto count = static_cast<std::ptrdiff_t>(made[i]);
    const auto to = static_cast<std::ptrdiff_t>(kept);
    if (from != to) {
      std::move(memo.tree_rows.begin() + from, memo.tree_rows.begin() + from + count, memo.tree_rows.begin() + to);
      std::copy(memo.tree_covered.begin() + from, memo.tree_covered.begin() + from + count,
                memo.tree_covered.begin() + to);
    }
    kept += made[i];
    memo.widest_tree_row = std::max(memo.widest_tree_row, widest[i]);
  }
  memo.tree_rows.resize(kept);
  memo.tree_covered.resize(kept);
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
