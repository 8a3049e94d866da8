// Per-frame work of the application on a large state: 100,000 changed paths, 2,000 commits and
// 500 branches, built in memory (Git would take minutes to make them). The natural widths and
// tree rows are measured once beforehand, as the record keeps them per context, collapsed set
// and search; what is timed is what every frame or key pays on top.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "app/context_summary.hpp"
#include "app/frame_layout.hpp"
#include "app/natural_width.hpp"

namespace {

using namespace ovix;

std::string object_id(std::size_t n) {
  char id[41];
  std::snprintf(id, sizeof id, "%040zx", n);
  return id;
}

struct LargeState {
  app::App app{"/repo", config::ConfigState{}};
  std::vector<model::path_tree::TreeRow> tree_rows;
  std::array<std::uint16_t, app::kRouteCount> natural{};  // by route, measured once
  std::uint16_t context_header_lines = 0;                 // looks for a conflict in every path

  LargeState() {
    git::status::StatusMap map;
    for (std::size_t i = 0; i < 100'000; ++i) {
      git::status::StatusEntry entry;
      entry.worktree_code = i % 3 == 0 ? git::status::ChangeCode::Added : git::status::ChangeCode::Modified;
      map.emplace("lib/area" + std::to_string(i / 5000) + "/unit" + std::to_string(i / 50 % 100) + "/source" +
                      std::to_string(i) + ".cpp",
                  std::move(entry));
    }
    git::repository::RepositoryDiscovery discovery{
        "/repo", "/repo/.git", {git::repository::HeadState::Branch{"main", object_id(1)}}, {}, {}};
    app.repository = {app::RepositoryContextState::Ready{
        model::build_context("/repo", std::move(discovery), model::DiscoveryGeneration{1}, std::move(map))}};

    git::history::HistoryPage page;
    for (std::size_t i = 1; i <= 2000; ++i) {
      page.commits.push_back({object_id(i),
                              {object_id(i + 1)},
                              {},
                              "A. Developer",
                              "2025-06-01T10:00:00+00:00",
                              "change number " + std::to_string(i)});
    }
    app.history.append_page(std::move(page));
    for (std::size_t i = 0; i < 500; ++i) {
      const std::string name = "topic/branch-" + std::to_string(i);
      app.branches.push_back({"refs/heads/" + name, name, object_id(i + 1), "origin/" + name, 1, 2, i == 0});
    }
    app.apply(app::Action{app::Action::Resize{200, 60}});

    tree_rows = app.repository.ready()->tree_rows(app.view.changes_pane.collapsed);
    for (std::size_t route = 0; route < app::kRouteCount; ++route) {
      app::NaturalWidthInputs in;
      in.route = static_cast<app::Route>(route);
      in.terminal_height = app.view.terminal_height;
      in.repository = &app.repository;
      in.changes.tree_rows = tree_rows;
      in.changes.collapsed = &app.view.changes_pane.collapsed;
      in.history.entries = app.history.entries.get();
      in.context.branches = app.branches;
      in.context.remotes = &app.remotes;
      in.context.expanded_stashes = &app.view.context_pane.expanded_stashes;
      natural[route] = app::natural_master_width(in);
    }
    context_header_lines = app::context_header_lines(app.repository);
  }
};

LargeState& large_state() {
  static LargeState state;
  return state;
}

// The layout of one frame of a route from the record and the measured width.
void BM_FrameLayout(benchmark::State& state) {
  auto& large = large_state();
  const auto route = static_cast<app::Route>(state.range(0));
  const auto& view = large.app.view;
  for (auto _ : state) {
    app::LayoutInputs inputs;
    inputs.route = route;
    inputs.context_header_lines = large.context_header_lines;
    inputs.natural_master_width = large.natural[static_cast<std::size_t>(route)];
    inputs.split_override = view.master_width_override;
    benchmark::DoNotOptimize(app::split_pane_rects(view.terminal_width, view.terminal_height, inputs));
  }
}
BENCHMARK(BM_FrameLayout)->DenseRange(0, app::kRouteCount - 1)->Unit(benchmark::kMicrosecond);

// The Context header's line count walks the status map for a conflict: a cost that belongs with
// the measured widths, not with every frame.
void BM_ContextHeaderLines(benchmark::State& state) {
  auto& large = large_state();
  for (auto _ : state) benchmark::DoNotOptimize(app::context_header_lines(large.app.repository));
}
BENCHMARK(BM_ContextHeaderLines)->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
  auto& large = large_state();
  for (auto _ : state) benchmark::DoNotOptimize(large.app.snapshot());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// One cursor key applied, alternating down and up so the state stays put.
void BM_CursorMotion(benchmark::State& state) {
  auto& large = large_state();
  bool down = true;
  for (auto _ : state) {
    const auto kind = down ? app::MotionKind::Down : app::MotionKind::Up;
    benchmark::DoNotOptimize(large.app.apply(app::Action{app::Action::Motion{kind}}));
    down = !down;
  }
}
BENCHMARK(BM_CursorMotion)->Unit(benchmark::kMicrosecond);

}  // namespace
