#include "model/history/history_model.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace ovix::model::history {

namespace {

std::size_t saturating_add(std::size_t a, std::size_t b) {
  return b > std::numeric_limits<std::size_t>::max() - a ? std::numeric_limits<std::size_t>::max() : a + b;
}

std::optional<std::size_t> index_of(const Lanes& lanes, std::string_view id) {
  auto it = std::find(lanes.begin(), lanes.end(), id);
  if (it == lanes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - lanes.begin());
}

// Continues the graph below the commit in lane `own`. Lanes never move right: the only column that
// changes hands is the free one, at first the commit's own. Parents in order: one without a lane
// opens it in the free column, or at the right end when none is free; one whose lane lies right of
// the free column moves into it, freeing its old column; one whose lane lies left stays. A column
// still free at the end closes, and the lanes right of it move one column left. So the first parent
// goes on in the commit's column unless its line is already drawn left of it.
void place_parents(Lanes& lanes, std::size_t own, const std::vector<std::string>& parents) {
  std::optional<std::size_t> free = own;
  lanes[own].clear();  // ids are never empty, so an empty entry marks the free column
  for (const std::string& parent : parents) {
    const auto at = index_of(lanes, parent);
    if (at && free && *at > *free) {
      lanes[*free] = std::move(lanes[*at]);
      lanes[*at].clear();
      free = *at;
    } else if (!at && free) {
      lanes[*free] = parent;
      free.reset();
    } else if (!at) {
      lanes.push_back(parent);
    }
  }
  if (free) lanes.erase(lanes.begin() + static_cast<std::ptrdiff_t>(*free));
}

}  // namespace

bool shifts_left(const HistoryEntry& entry, std::size_t before, std::size_t after) {
  if (after + 1 != before) return false;
  return !entry.parent_lanes ||
         std::find(entry.parent_lanes->begin(), entry.parent_lanes->end(), after) == entry.parent_lanes->end();
}

void HistoryModel::append_page(git::history::HistoryPage page) {
  loaded = saturating_add(page.offset, page.commits.size());

  // Copy on write: a snapshot may still share the row list, and must never see it change.
  std::shared_ptr<HistoryRows> rows;
  if (entries.use_count() == 1) {
    rows = std::const_pointer_cast<HistoryRows>(entries);  // created non-const, so writing is sound
  } else {
    rows = std::make_shared<HistoryRows>(*entries);
  }
  entries = rows;

  std::unordered_set<std::string_view> seen;
  seen.reserve(rows->size() + page.commits.size());
  for (const auto& row : *rows) seen.insert(row->commit->id);

  bool refused = false;
  for (Commit& commit : page.commits) {
    if (seen.contains(commit.id)) continue;
    if (rows->size() >= kMaxRows) {
      refused = true;
      continue;
    }
    auto shared = std::make_shared<const Commit>(std::move(commit));
    seen.insert(shared->id);  // views the id inside the new row, which outlives this call

    auto entry = std::make_shared<HistoryEntry>();
    std::optional<std::size_t> own = index_of(lanes, shared->id);
    // Without a new lane the open lanes are exactly the previous row's lanes after.
    if (own && !rows->empty() && *rows->back()->lanes_after == lanes) {
      entry->lanes_before = rows->back()->lanes_after;
    } else {
      if (!own) {
        own = lanes.size();
        lanes.push_back(shared->id);
      }
      entry->lanes_before = std::make_shared<const Lanes>(lanes);
    }
    entry->lane = *own;
    place_parents(lanes, *own, shared->parents);
    entry->parent_lanes = std::make_shared<const std::vector<std::size_t>>(parent_lane_indexes(shared->parents, lanes));
    entry->lanes_after = std::make_shared<const Lanes>(lanes);
    entry->is_root = shared->parents.empty();
    entry->commit = std::move(shared);
    rows->push_back(std::move(entry));
  }

  capped = capped || refused || (rows->size() >= kMaxRows && page.has_more);
  has_more = capped ? false : page.has_more;
}

std::optional<Commit> HistoryModel::commit_by_id(std::string_view id) const {
  for (const auto& row : *entries) {
    if (row->commit->id == id) return *row->commit;
  }
  return std::nullopt;
}

std::vector<std::size_t> HistoryModel::parent_lane_indexes(std::span<const std::string> parents,
                                                           std::span<const std::string> lanes) {
  std::vector<std::size_t> indexes;
  indexes.reserve(parents.size());
  for (const std::string& parent : parents) {
    auto it = std::find(lanes.begin(), lanes.end(), parent);
    if (it != lanes.end()) indexes.push_back(static_cast<std::size_t>(it - lanes.begin()));
  }
  return indexes;
}

}  // namespace ovix::model::history
