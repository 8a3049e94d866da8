/*
 * Cuts a row list that takes more lines than scrolling can reach, and translates between view
 * positions and row indexes. A cut view is the shown rows, one notice, then the closing rows;
 * view_size, row_at and view_position all rest on that order and must change together.
 */
#include "diff/render/reachable_rows.hpp"

#include <fmt/format.h>

namespace ovix::diff::render {

std::optional<RowCut> cut_rows(std::span<const DiffRow> rows, std::span<const std::uint64_t> heights,
                               std::uint64_t notice_height) {
  const auto height = [&](std::size_t i) { return heights.empty() ? std::uint64_t{1} : heights[i]; };
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) total += height(i);
  if (total <= kReachableLines) return std::nullopt;

  RowCut cut;
  // The notice's own lines are set aside first; the clamp keeps the unsigned subtraction from
  // wrapping.
  std::uint64_t budget = kReachableLines - std::min(notice_height, kReachableLines);
  // The truncation notices close the rows and carry no file; they stay in view while they fit.
  while (cut.closing < rows.size()) {
    const std::size_t i = rows.size() - 1 - cut.closing;
    if (rows[i].file || rows[i].kind != RowKind::Notice || height(i) > budget) break;
    budget -= height(i);
    ++cut.closing;
  }
  const std::size_t open = rows.size() - cut.closing;
  // Stops at the first row that does not fit, even if a shorter one follows, so the hidden rows
  // are one unbroken run.
  while (cut.shown < open && height(cut.shown) <= budget) {
    budget -= height(cut.shown);
    ++cut.shown;
  }
  cut.hidden = open - cut.shown;
  return cut;
}

DiffRow cut_notice(const RowCut& cut) {
  DiffRow row;
  row.kind = RowKind::Notice;
  row.text = fmt::format("\u2026 {} rows not shown: the view reaches {} lines at most", cut.hidden, kReachableLines);
  return row;
}

std::size_t view_size(std::size_t rows, const std::optional<RowCut>& cut) {
  return cut ? cut->shown + 1 + cut->closing : rows;
}

std::optional<std::size_t> row_at(std::size_t rows, const std::optional<RowCut>& cut, std::size_t position) {
  if (!cut || position < cut->shown) return position;
  if (position == cut->shown) return std::nullopt;
  // With 100 rows, 60 shown and 2 closing, position 60 is the notice and 61 gives 98 + 0 = 98.
  return rows - cut->closing + (position - cut->shown - 1);
}

std::size_t view_position(std::size_t rows, const std::optional<RowCut>& cut, std::size_t row) {
  if (!cut || row < cut->shown) return row;
  const std::size_t closing_start = rows - cut->closing;
  if (row < closing_start) return cut->shown;
  return cut->shown + 1 + (row - closing_start);
}

}  // namespace ovix::diff::render
