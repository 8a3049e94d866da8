#include "ui/history/history_graph.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace ovix::ui::history {

namespace {

constexpr std::array<std::string_view, 16> kGlyphs{
    " ",      "\u2575", "\u2576", "\u2514", "\u2577", "\u2502", "\u250c", "\u251c",
    "\u2574", "\u2518", "\u2500", "\u2534", "\u2510", "\u2524", "\u252c", "\u253c",
};

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

std::size_t plus_one(std::size_t n) { return n == kMax ? kMax : n + 1; }

class Cells {
 public:
  explicit Cells(std::size_t count) : cells_(count, 0) {}

  // Writes past the buffer are dropped.
  void add(std::size_t cell, std::uint8_t bits) {
    if (cell < cells_.size()) cells_[cell] |= bits;
  }
  // Left and right on every cell strictly between `a` and `b` (a < b).
  void run(std::size_t a, std::size_t b) {
    for (std::size_t c = a + 1; c < b && c < cells_.size(); ++c) cells_[c] |= kLeft | kRight;
  }
  // A connector from cell `s` to cell `d`: `s` gets `at_start` plus the direction towards `d`.
  void connect(std::size_t s, std::size_t d, std::uint8_t at_start, std::uint8_t at_end_down) {
    if (d == s) {
      add(s, at_start | at_end_down);
    } else if (d > s) {
      add(s, at_start | kRight);
      run(s, d);
      add(d, at_end_down | kLeft);
    } else {
      add(s, at_start | kLeft);
      run(d, s);
      add(d, at_end_down | kRight);
    }
  }
  std::span<const std::uint8_t> view() const { return cells_; }

 private:
  std::vector<std::uint8_t> cells_;
};

// Appends one glyph per cell to `out`: `node` at `node_cell`, "╱" at a cell that holds only a
// slant, else the box-drawing glyph of the cell's mask.
void collect_graph_glyphs(std::span<const std::uint8_t> cells, std::size_t node_cell, std::string_view node,
                          std::string& out) {
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (c == node_cell) {
      out += node;
    } else {
      out += cells[c] == kSlant ? "\u2571" : kGlyphs[cells[c] & 15];
    }
  }
}

}  // namespace

std::string row_text(const model::history::HistoryEntry& entry) {
  static const model::history::Lanes kNoLanes;
  static const std::vector<std::size_t> kNoParents;
  const auto& before = entry.lanes_before ? *entry.lanes_before : kNoLanes;
  const auto& after = entry.lanes_after ? *entry.lanes_after : kNoLanes;
  const auto& parents = entry.parent_lanes ? *entry.parent_lanes : kNoParents;

  std::size_t n = std::max({before.size(), after.size(), plus_one(entry.lane)});
  if (!parents.empty()) n = std::max(n, plus_one(*std::max_element(parents.begin(), parents.end())));
  // A sound entry's indexes lie within its lane lists (its own lane at most one past them, a
  // parent at most one lane per parent further); an index beyond is a model fault and must not
  // size the buffer.
  n = std::min(n, std::max(before.size(), after.size()) + parents.size() + 1);
  const std::size_t width = 2 * n - 1;
  const std::size_t lane = std::min(entry.lane, n - 1);
  Cells cells(width);

  if (!before.empty() && !after.empty()) {
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (i == entry.lane) continue;
      const auto below = std::find(after.begin(), after.end(), before[i]);
      if (below == after.end()) continue;  // the lane ends at this row
      const auto j = static_cast<std::size_t>(below - after.begin());
      if (model::history::shifts_left(entry, i, j)) {
        cells.add(2 * i - 1, kSlant);
      } else {
        cells.connect(2 * i, 2 * j, kUp, kDown);
      }
    }
  }
  for (const std::size_t p : parents) cells.connect(2 * lane, p < n ? 2 * p : width, 0, kDown);

  std::string text;
  text.reserve(width * 3);
  collect_graph_glyphs(cells.view(), 2 * lane, entry.is_root ? "\u25c6" : "\u25cf", text);
  while (text.ends_with(' ')) text.pop_back();
  return text;
}

}  // namespace ovix::ui::history
