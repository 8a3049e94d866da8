// Per-frame work of the application on the large state of large_app_state.hpp, and for the
// snapshot also on a record with long reference lists; what is timed is what every frame or key
// pays on top of the widths and rows measured once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/context_summary.hpp"
#include "app/frame_layout.hpp"
#include "app/history_items.hpp"
#include "large_app_state.hpp"

namespace {

using namespace ovix;

using bench::large_app_state;

// The layout of one frame of a route from the record and the measured width.
void BM_FrameLayout(benchmark::State& state) {
  auto& large = large_app_state();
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
  auto& large = large_app_state();
  for (auto _ : state) benchmark::DoNotOptimize(app::context_header_lines(large.app.repository));
}
BENCHMARK(BM_ContextHeaderLines)->Unit(benchmark::kMicrosecond);

void BM_Snapshot(benchmark::State& state) {
  auto& large = large_app_state();
  for (auto _ : state) benchmark::DoNotOptimize(large.app.snapshot());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// A record whose reference and stash lists are long while the rest is small: 5,000 branches,
// 5,000 tags, 200 stashes and 5,000 remote-tracking refs over 20 remotes.
const app::App& many_refs_app() {
  static const app::App app = [] {
    app::App a{"/repo", config::ConfigState{}};
    const auto id = [](std::size_t n) {
      char text[41];
      std::snprintf(text, sizeof text, "%040zx", n);
      return std::string(text);
    };
    std::vector<git::BranchRef> branches;
    std::vector<git::TagRef> tags;
    git::remote::RemoteList remotes;
    for (std::size_t i = 0; i < 5000; ++i) {
      const std::string name = "topic/branch-" + std::to_string(i);
      branches.push_back({"refs/heads/" + name, name, id(i + 1), "origin/" + name, 1, 2, i == 0});
      const std::string tag = "v1." + std::to_string(i);
      tags.push_back({"refs/tags/" + tag, tag, id(i + 1), id(i + 1)});
      remotes.branches.push_back({"remote" + std::to_string(i % 20), "refs/heads/" + name, name, id(i + 1)});
    }
    for (std::size_t i = 0; i < 20; ++i) {
      const std::string name = "remote" + std::to_string(i);
      remotes.remotes.push_back({name, name, {"https://example.com/" + name + ".git"}, {}, id(1)});
    }
    std::vector<git::stash::StashEntry> stashes;
    for (std::size_t i = 0; i < 200; ++i) {
      git::stash::StashEntry stash;
      stash.key = {id(i + 7), id(i + 7), id(1), "2025-06-01T10:00:00+00:00", "On main: work " + std::to_string(i), 0};
      stash.selector = "stash@{" + std::to_string(i) + "}";
      stash.subject = stash.key.subject;
      stash.paths = {"src/a.cpp", "src/b.cpp", "include/c.hpp"};
      stashes.push_back(std::move(stash));
    }
    a.branches = std::move(branches);
    a.tags = std::move(tags);
    a.remotes = std::move(remotes);
    a.stashes = std::move(stashes);
    a.refresh_memo();
    return a;
  }();
  return app;
}

void BM_SnapshotManyRefs(benchmark::State& state) {
  const auto& app = many_refs_app();
  for (auto _ : state) benchmark::DoNotOptimize(app.snapshot());
}
BENCHMARK(BM_SnapshotManyRefs)->Unit(benchmark::kMicrosecond);

// One cursor key applied, alternating down and up so the state stays put.
// Down and Up in turn, so the cursor stays where the benchmark put it.
void alternate_motion(app::App& app, benchmark::State& state) {
  bool down = true;
  for (auto _ : state) {
    const auto kind = down ? app::MotionKind::Down : app::MotionKind::Up;
    benchmark::DoNotOptimize(app.apply(app::Action{app::Action::Motion{kind}}));
    down = !down;
  }
}

void BM_CursorMotion(benchmark::State& state) {
  auto& large = large_app_state();
  alternate_motion(large.app, state);
}
BENCHMARK(BM_CursorMotion)->Unit(benchmark::kMicrosecond);

// The same between two file rows deep in the tree: each key asks for the diff of one path, so
// what is left is what the key itself costs.
void BM_CursorMotionBetweenFiles(benchmark::State& state) {
  auto& large = large_app_state();
  auto& app = large.app;
  const app::ViewState saved = app.view;
  const auto& rows = large.tree_rows;
  std::size_t i = rows.size() / 2;
  while (rows[i].kind != model::path_tree::RowKind::File || rows[i + 1].kind != model::path_tree::RowKind::File) ++i;
  app.view.changes_pane.cursor = rows[i];
  alternate_motion(app, state);
  app.view = saved;
}
BENCHMARK(BM_CursorMotionBetweenFiles)->Unit(benchmark::kMicrosecond);

// The same with the History pane focused on the 2,000 commits.
void BM_HistoryCursorMotion(benchmark::State& state) {
  auto& app = large_app_state().app;
  const app::ViewState saved = app.view;
  app.view.focused_pane = app::Pane::History;
  alternate_motion(app, state);
  app.view = saved;
}
BENCHMARK(BM_HistoryCursorMotion)->Unit(benchmark::kMicrosecond);

// The History rows as items: the list a key used to build afresh.
void BM_HistoryVisibleItems(benchmark::State& state) {
  const auto& app = large_app_state().app;
  for (auto _ : state) benchmark::DoNotOptimize(app::history_visible_items(app.history, std::nullopt, nullptr));
}
BENCHMARK(BM_HistoryVisibleItems)->Unit(benchmark::kMicrosecond);

// The layout inputs of a frame from the record, with the focus on a route's pane: what every
// frame and every key that asks for the layout pays.
void BM_LayoutInputs(benchmark::State& state) {
  auto& app = large_app_state().app;
  const app::ViewState saved = app.view;
  const auto route = static_cast<app::Route>(state.range(0));
  if (route == app::Route::Changes) app.view.focused_pane = app::Pane::Changes;
  if (route == app::Route::History) app.view.focused_pane = app::Pane::History;
  if (route >= app::Route::Branches) {
    app.view.focused_pane = app::Pane::Context;
    app.view.context_pane.tab = static_cast<app::ContextTab>(static_cast<std::uint8_t>(route) - 2);
  }
  for (auto _ : state) benchmark::DoNotOptimize(app.layout_inputs());
  app.view = saved;
}
BENCHMARK(BM_LayoutInputs)->DenseRange(0, app::kRouteCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
