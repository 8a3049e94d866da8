/*
 * Composes the text of a commit row and measures how wide such rows get. The graph's width is
 * worked out from the lanes without drawing them, then added to the width of the remaining text;
 * `measure_commit_rows` keeps the largest sum.
 */
#include "app/history_rows.hpp"

#include <algorithm>

#include "app/display_id.hpp"
#include "tui/saturating.hpp"

namespace ovix::app {

using theme::StyleRole;

std::uint16_t history_graph_width(const model::history::HistoryEntry& entry) {
  // Cells drawn: 2i for lane i, 2i - 1 for the diagonal of a lane stepping left from i.
  const auto lane_cell = [](std::size_t lane) { return std::min(lane, std::size_t{tui::kMaxCell / 2}) * 2; };
  // `last` is a cell index, not a width: lane 2 sits in cell 4 and so needs 5 columns, hence the
  // one added at the end.
  std::size_t last = lane_cell(entry.lane);
  const auto reach = [&last](std::size_t cell) { last = std::max(last, cell); };
  if (entry.parent_lanes) {
    for (std::size_t p : *entry.parent_lanes) reach(lane_cell(p));
  }
  const auto& before = entry.lanes_before;
  const auto& after = entry.lanes_after;
  if (before && after && !before->empty() && !after->empty()) {
    for (std::size_t i = 0; i < before->size(); ++i) {
      // Already covered by the commit's lane and its parents' lanes.
      if (i == entry.lane) continue;
      auto below = std::find(after->begin(), after->end(), (*before)[i]);
      if (below == after->end()) continue;  // the lane ends here
      const auto j = static_cast<std::size_t>(below - after->begin());
      // A lane stepping left from 3 reaches cell 5; one going from 1 to 3 reaches cell 6. Lane 0
      // must not count as stepping left, as its cell less one would wrap around.
      if (model::history::shifts_left(entry, i, j)) {
        reach(lane_cell(i) - 1);
      } else {
        reach(std::max(lane_cell(i), lane_cell(j)));
      }
    }
  }
  // Tested before the addition, so the width stays within `kMaxCell`.
  if (last >= tui::kMaxCell) return tui::kMaxCell;
  return static_cast<std::uint16_t>(last + 1);
}

RowText commit_row_text(const git::history::Commit& commit, std::string_view graph, bool expanded) {
  RowText out;
  out.reserve(5);
  out.push_back({expanded ? "\u25be " : "\u25b8 ", StyleRole::Info, {}});
  out.push_back({std::string(graph) + " ", StyleRole::Graph, {}});
  out.push_back({std::string(short_id(commit.id)) + " ", StyleRole::Hash, {}});
  out.push_back({commit.subject, StyleRole::Subject, {}});
  if (!commit.refs.empty()) {
    std::string refs = " (";
    for (std::size_t i = 0; i < commit.refs.size(); ++i) {
      if (i > 0) refs += ", ";
      refs += commit.refs[i];
    }
    refs += ")";
    out.push_back({std::move(refs), StyleRole::Refs, {}});
  }
  return out;
}

std::uint16_t commit_row_width(const model::history::HistoryEntry& entry) {
  if (!entry.commit) return 0;
  // The graph is passed empty because its cells are counted separately; the blank after it is
  // still measured with the text.
  return tui::sat_add(history_graph_width(entry), row_width(commit_row_text(*entry.commit, {}, false)));
}

// `widest` is the maximum so far, so further entries can be measured on top of an earlier result.
std::uint16_t measure_commit_rows(const model::history::HistoryRows& entries, std::uint16_t widest) {
  for (const auto& entry : entries) {
    if (entry) widest = std::max(widest, commit_row_width(*entry));
  }
  return widest;
}

}  // namespace ovix::app
