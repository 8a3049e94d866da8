// The commit graph over generated histories of a few thousand commits with branches, merges,
// octopus merges, stashes and unrelated roots, listed in two topological orders and loaded in
// pages of 100: row by row, the first parent goes on in its child's column unless its line is
// already drawn left of it, a line keeps its column unless a column left of it closes at that row
// (then it steps one column left, drawn as a diagonal) or it joins the row's commit, and the
// drawing shows every such move at the width the layout measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/history_rows.hpp"
#include "model/history/history_model.hpp"
#include "tui/text.hpp"
#include "ui/history/history_graph.hpp"

namespace ovix::ui::history {
namespace {

using git::history::Commit;
using git::history::HistoryPage;
using model::history::HistoryEntry;
using model::history::HistoryModel;
using model::history::Lanes;

// Commits in the order they were made; a commit's parents are always made before it.
std::vector<Commit> generate_history(std::uint32_t seed, std::size_t count) {
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  std::vector<Commit> made;
  const auto make = [&made](std::vector<std::size_t> parents) {
    Commit c;
    c.id = "c" + std::to_string(made.size());
    for (const std::size_t p : parents) c.parents.push_back(made[p].id);
    made.push_back(std::move(c));
    return made.size() - 1;
  };
  std::vector<std::size_t> tips{make({})};
  while (made.size() < count) {
    const std::size_t roll = pick(100);
    const std::size_t b = pick(tips.size());
    if (roll < 40 || (roll < 80 && tips.size() < 3)) {
      tips[b] = make({tips[b]});  // a commit on a branch
    } else if (roll < 55) {
      if (tips.size() < 16) tips.push_back(make({made.size() - 1 - pick(std::min<std::size_t>(made.size(), 40))}));
    } else if (roll < 70) {
      std::size_t other = pick(tips.size() - 1);
      if (other >= b) ++other;
      tips[b] = make({tips[b], tips[other]});
      if (pick(2) == 0) tips.erase(tips.begin() + static_cast<std::ptrdiff_t>(other));
    } else if (roll < 75) {
      std::vector<std::size_t> parents{tips[b]};
      for (std::size_t i = 0; i < tips.size() && parents.size() < 4; ++i) {
        if (i != b && pick(2) == 0) parents.push_back(tips[i]);
      }
      tips[b] = make(parents);
    } else if (roll < 95) {
      // A stash on the branch tip: index commit, sometimes a root commit of untracked files, and
      // the stash commit itself, which nothing builds on.
      std::vector<std::size_t> parents{tips[b], make({tips[b]})};
      if (pick(4) == 0) parents.push_back(make({}));
      make(parents);
    } else {
      tips.push_back(make({}));  // an unrelated history
    }
  }
  return made;
}

// Newest first, as listed by creation time.
std::vector<Commit> newest_first(std::vector<Commit> made) {
  std::reverse(made.begin(), made.end());
  return made;
}

// A random topological order: a commit is listed once every child of it is.
std::vector<Commit> any_topological(const std::vector<Commit>& made, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < made.size(); ++i) index[made[i].id] = i;
  std::vector<std::size_t> children(made.size(), 0);
  for (const Commit& c : made) {
    for (const auto& p : c.parents) ++children[index[p]];
  }
  std::vector<std::size_t> ready;
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (children[i] == 0) ready.push_back(i);
  }
  std::vector<Commit> listed;
  while (!ready.empty()) {
    const std::size_t at = rng() % ready.size();
    const std::size_t i = ready[at];
    ready.erase(ready.begin() + static_cast<std::ptrdiff_t>(at));
    listed.push_back(made[i]);
    for (const auto& p : made[i].parents) {
      if (--children[index[p]] == 0) ready.push_back(index[p]);
    }
  }
  return listed;
}

// Loads `listed` in pages of 100 as the application does.
HistoryModel load(const std::vector<Commit>& listed) {
  HistoryModel model;
  do {
    const std::size_t from = model.loaded;
    const std::size_t to = std::min(listed.size(), from + 100);
    model.append_page(HistoryPage{std::vector<Commit>(listed.begin() + static_cast<std::ptrdiff_t>(from),
                                                      listed.begin() + static_cast<std::ptrdiff_t>(to)),
                                  from, to < listed.size()});
  } while (model.has_more);
  return model;
}

// One drawn cell of a row: a connector mask, the node, or the diagonal.
struct Cell {
  std::uint8_t mask = 0;
  bool node = false;
  bool slant = false;
};

std::vector<Cell> cells_of(std::string_view text) {
  static constexpr std::array<std::string_view, 16> kBox{
      " ",      "\u2575", "\u2576", "\u2514", "\u2577", "\u2502", "\u250c", "\u251c",
      "\u2574", "\u2518", "\u2500", "\u2534", "\u2510", "\u2524", "\u252c", "\u253c",
  };
  std::vector<Cell> cells;
  while (!text.empty()) {
    const std::size_t size = text.front() == ' ' ? 1 : 3;
    const std::string_view glyph = text.substr(0, size);
    text.remove_prefix(size);
    Cell cell;
    if (glyph == "\u25cf" || glyph == "\u25c6") {
      cell.node = true;
    } else if (glyph == "\u2571") {
      cell.slant = true;
    } else {
      const auto it = std::find(kBox.begin(), kBox.end(), glyph);
      EXPECT_NE(it, kBox.end()) << "unknown glyph " << glyph;
      cell.mask = static_cast<std::uint8_t>(it - kBox.begin());
    }
    cells.push_back(cell);
  }
  return cells;
}

bool has(const std::vector<Cell>& cells, std::size_t at, std::uint8_t bits) {
  return at < cells.size() && (cells[at].mask & bits) == bits;
}

std::optional<std::size_t> find(const Lanes& lanes, const std::string& id) {
  const auto it = std::find(lanes.begin(), lanes.end(), id);
  if (it == lanes.end()) return std::nullopt;
  return static_cast<std::size_t>(it - lanes.begin());
}

struct Seen {
  std::size_t steps = 0;  // lanes that stepped one column left
  std::size_t joins = 0;  // parent lanes that moved left into a freed column
  std::size_t widest = 0;
};

// Checks one row; `next` is the row below it, if any.
void check_row(const HistoryEntry& e, const HistoryEntry* next, Seen& seen) {
  const Lanes& before = *e.lanes_before;
  const Lanes& after = *e.lanes_after;
  const std::size_t c = e.lane;
  const auto& parents = e.commit->parents;
  const auto is_parent = [&parents](const std::string& id) {
    return std::find(parents.begin(), parents.end(), id) != parents.end();
  };
  ASSERT_LT(c, before.size());
  ASSERT_EQ(before[c], e.commit->id);
  const std::string text = row_text(e);
  const auto cells = cells_of(text);
  EXPECT_EQ(app::history_graph_width(e), tui::display_width(text));
  ASSERT_TRUE(cells.size() > 2 * c && cells[2 * c].node) << text;
  seen.widest = std::max(seen.widest, after.size());

  for (const auto& p : parents) EXPECT_TRUE(find(after, p)) << "parent " << p << " has no lane";
  if (!parents.empty()) {
    // The first parent goes on in the commit's column unless its line is already drawn left of it.
    const auto was = find(before, parents.front());
    const auto now = find(after, parents.front());
    if (was && *was < c) {
      EXPECT_EQ(now, was) << "the first parent's line left its column";
    } else {
      EXPECT_EQ(now, c) << "the first parent is not in its child's column";
    }
  }

  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i == c) continue;
    const auto j = find(after, before[i]);
    ASSERT_TRUE(j) << "a line waiting for " << before[i] << " ended at another commit";
    ASSERT_LE(*j, i) << "a line moved right: " << before[i] << "\n" << text;
    if (*j == i) {
      EXPECT_TRUE(has(cells, 2 * i, kUp | kDown)) << "line " << i << " not drawn straight\n" << text;
    } else if (is_parent(before[i])) {
      // A parent's line joins the commit: it moves into the commit's column or the column another
      // parent's line just left, drawn as a bend from its column to that one.
      ++seen.joins;
      const auto freed_by = find(after, before[*j]);
      EXPECT_TRUE(*j == c || (is_parent(before[*j]) && freed_by && *freed_by < *j)) << text;
      EXPECT_TRUE(has(cells, 2 * i, kUp | kLeft)) << text;
      for (std::size_t k = 2 * *j + 1; k < 2 * i; ++k) EXPECT_TRUE(has(cells, k, kLeft | kRight)) << text;
      EXPECT_TRUE(cells[2 * *j].node || has(cells, 2 * *j, kRight | kDown)) << text;
    } else {
      // Any other line steps one column left, and only because a column left of it closed: the
      // line there went on elsewhere or ended, and every line from there to this one stepped too.
      ++seen.steps;
      ASSERT_EQ(*j + 1, i) << "a line moved by more than one column\n" << text;
      EXPECT_TRUE(2 * i - 1 < cells.size() && cells[2 * i - 1].slant) << "the step is not drawn\n" << text;
      bool closed = false;
      for (std::size_t k = i; k-- > 0 && !closed;) {
        if (after.size() < i || !std::equal(before.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                                            before.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            after.begin() + static_cast<std::ptrdiff_t>(k))) {
          break;
        }
        const auto went = find(after, before[k]);
        closed = !went || *went < k;
      }
      EXPECT_TRUE(closed) << "line " << i << " stepped left with no column closing left of it\n" << text;
    }
  }

  if (next != nullptr) {
    // The lanes below a row are the next row's lanes above it, but for a new tip at the right end.
    const Lanes& below = *next->lanes_before;
    EXPECT_TRUE(below == after ||
                (below.size() == after.size() + 1 && std::equal(after.begin(), after.end(), below.begin()) &&
                 below.back() == next->commit->id));
  }
}

TEST(HistoryGraphLines, GeneratedHistories) {
  for (const std::uint32_t seed : {1u, 2u}) {
    const auto made = generate_history(seed, 3000);
    for (const bool shuffled : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (shuffled ? ", any topological order" : ", newest first"));
      const HistoryModel model = load(shuffled ? any_topological(made, seed) : newest_first(made));
      ASSERT_EQ(model.entries->size(), HistoryModel::kMaxRows);
      Seen seen;
      const auto& rows = *model.entries;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r) + " " + rows[r]->commit->id);
        check_row(*rows[r], r + 1 < rows.size() ? rows[r + 1].get() : nullptr, seen);
        if (::testing::Test::HasFatalFailure()) return;
      }
      // The histories are rich enough to move lines both ways.
      EXPECT_GT(seen.steps, 50u);
      EXPECT_GT(seen.joins, 10u);
      EXPECT_GT(seen.widest, 4u);
    }
  }
}

}  // namespace
}  // namespace ovix::ui::history
