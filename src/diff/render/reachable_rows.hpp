#pragma once

// Scroll offsets are 16-bit screen lines, so a view of rows reaches its first 65,535 lines and
// no further. Rather than leave rows below that out of sight without a word, a view whose rows
// take more lines ends early: the rows that fit, then a notice row naming how many rows are not
// shown, then the presentation's closing truncation notices, which stay in view. Positions in
// such a view are "view positions"; the functions below map them to and from row indexes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "diff/presentation.hpp"

namespace ovix::diff::render {

inline constexpr std::uint64_t kReachableLines = 65535;

struct RowCut {
  std::size_t shown = 0;    // rows drawn from the top
  std::size_t hidden = 0;   // rows after them that are not drawn
  std::size_t closing = 0;  // the last rows (truncation notices), drawn after the cut notice

  friend bool operator==(const RowCut&, const RowCut&) = default;
};

// None when the rows' lines fit in kReachableLines. `heights` are the lines of each row (empty:
// one line each); `notice_height` the lines the cut notice takes at most.
std::optional<RowCut> cut_rows(std::span<const DiffRow> rows, std::span<const std::uint64_t> heights,
                               std::uint64_t notice_height);

// The notice row drawn at the cut.
DiffRow cut_notice(const RowCut& cut);

// The positions a view of `rows` rows has.
std::size_t view_size(std::size_t rows, const std::optional<RowCut>& cut);

// The row drawn at view position `position`; none for the cut notice.
std::optional<std::size_t> row_at(std::size_t rows, const std::optional<RowCut>& cut, std::size_t position);

// The view position of row `row`; a row that is not shown is at the cut notice.
std::size_t view_position(std::size_t rows, const std::optional<RowCut>& cut, std::size_t row);

}  // namespace ovix::diff::render
