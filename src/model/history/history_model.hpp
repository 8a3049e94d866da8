#pragma once

// The loaded commit history with its commit-graph lanes, built page by page as pages arrive.
// A lane is named by the id of the commit it leads to; it stays open until that commit's row.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "git/history/commit.hpp"
#include "git/history/history_page.hpp"

namespace ovix::model::history {

using git::history::Commit;
using Lanes = std::vector<std::string>;

// One row, immutable once built and shared with every snapshot.
struct HistoryEntry {
  std::shared_ptr<const Commit> commit;
  std::size_t lane = 0;  // index of the commit's own lane in `lanes_before`
  std::shared_ptr<const Lanes> lanes_before;
  std::shared_ptr<const Lanes> lanes_after;
  std::shared_ptr<const std::vector<std::size_t>> parent_lanes;  // per parent, its index in `lanes_after`
  bool is_root = false;
};

using HistoryRows = std::vector<std::shared_ptr<const HistoryEntry>>;

// Whether the lane at `before` above the row and at `after` below it steps one column left because
// a column left of it closed at this row. A parent's lane moving into a freed column is not such a
// step, even when it moves by one.
bool shifts_left(const HistoryEntry& entry, std::size_t before, std::size_t after);

// A default-constructed model is the empty one: no lanes, no rows, nothing loaded or wanted.
struct HistoryModel {
  static constexpr std::size_t kMaxRows = 2000;

  Lanes lanes;  // open lanes after the last row, left to right
  // Shared with snapshots; copied before an append when a snapshot still holds it.
  std::shared_ptr<const HistoryRows> entries = std::make_shared<HistoryRows>();
  std::size_t loaded = 0;  // offset of the next page
  bool has_more = false;   // more history can be requested
  bool capped = false;     // the row cap stopped the model while Git had more

  // Adds the page's commits not loaded yet, continuing the graph from `lanes`.
  void append_page(git::history::HistoryPage page);

  // The commit of the first row whose id equals `id` byte for byte.
  std::optional<Commit> commit_by_id(std::string_view id) const;

  // In parent order, the index in `lanes` of every parent present there.
  static std::vector<std::size_t> parent_lane_indexes(std::span<const std::string> parents,
                                                      std::span<const std::string> lanes);
};

}  // namespace ovix::model::history
