#pragma once

// The commit-graph column of one History row: a cell per lane and one between each two lanes,
// box-drawing connectors from the lanes above the row to the lanes below it, and the commit's
// node in its own lane. A lane that steps one column left because a column left of it closed is
// drawn as a diagonal, so that neighbours stepping together never meet in one cell. The lanes
// themselves are the history model's.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/history/history_model.hpp"

namespace ovix::ui::history {

// Connector bits of a cell; a cell's mask only ever gains bits.
inline constexpr std::uint8_t kUp = 1;
inline constexpr std::uint8_t kRight = 2;
inline constexpr std::uint8_t kDown = 4;
inline constexpr std::uint8_t kLeft = 8;
// A lane stepping one column left, drawn as a diagonal in the cell between the two columns.
inline constexpr std::uint8_t kSlant = 16;

// The graph text of `entry`, trailing blanks removed (never empty: the node stays). Every glyph
// is one column wide.
std::string row_text(const model::history::HistoryEntry& entry);

}  // namespace ovix::ui::history
