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

void insert_at(Lanes& lanes, std::size_t index, std::string id) {
  index = std::min(index, lanes.size());
  lanes.insert(lanes.begin() + static_cast<std::ptrdiff_t>(index), std::move(id));
}

// Moves the lanes from the commit's own lane to its parents: the first parent takes the
// commit's column, further parents sit right of it; a parent that already has a lane is moved
// next to them.
void place_parents(Lanes& lanes, std::size_t own, const std::vector<std::string>& parents) {
  std::size_t position = own;
  for (const std::string& parent : parents) {
    auto at = index_of(lanes, parent);
    if (!at) {
      insert_at(lanes, position, parent);
    } else if (*at != position) {
      std::string moved = std::move(lanes[*at]);
      lanes.erase(lanes.begin() + static_cast<std::ptrdiff_t>(*at));
      insert_at(lanes, *at < position ? position - 1 : position, std::move(moved));
    }
    position = saturating_add(position, 1);
  }
}

}  // namespace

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
    lanes.erase(lanes.begin() + static_cast<std::ptrdiff_t>(*own));
    place_parents(lanes, *own, shared->parents);
    entry->parent_lanes =
        std::make_shared<const std::vector<std::size_t>>(parent_lane_indexes(shared->parents, lanes));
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
