#pragma once

// An application record on a large repository, built in memory (Git would take minutes to make
// it): 100,000 changed paths, 2,000 commits, 2,000 branches and 2,000 tags, at 200 x 60. The
// natural widths and the Changes tree rows are measured once, as the record keeps them per
// context, collapsed set and search; benchmarks time what every frame or key pays on top.

#include <array>
#include <cstdint>
#include <vector>

#include "app/app.hpp"
#include "model/path_tree/tree_row.hpp"

namespace ovix::bench {

struct LargeAppState {
  app::App app{"/repo", config::ConfigState{}};
  std::vector<model::path_tree::TreeRow> tree_rows;
  std::array<std::uint16_t, app::kRouteCount> natural{};  // by route, measured once
  std::uint16_t context_header_lines = 0;                 // looks for a conflict in every path

  LargeAppState();
};

// Built on first use and shared by every benchmark of the run.
LargeAppState& large_app_state();

}  // namespace ovix::bench
