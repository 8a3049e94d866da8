// Per-frame work of the application on a large state: 100,000 changed paths, 2,000 commits and
// 500 branches, built in memory (Git would take minutes to make them). The record's repository
// memo (tree rows, their widest row, the Context summary) is built once beforehand, as the
// application builds it per context and collapsed set; what is timed is what every frame or key
// pays on top.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/app.hpp"
#include "app/repository_memo.hpp"

namespace {

using namespace ovix;

std::string object_id(std::size_t n) {
  char id[41];
  std::snprintf(id, sizeof id, "%040zx", n);
  return id;
}

struct LargeState {
  app::App app{"/repo", config::ConfigState{}};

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
    // The resize goes through apply, which builds the memo for the installed context.
    app.apply(app::Action{app::Action::Resize{200, 60}});
  }

  void show(app::Route route) {
    auto& view = app.view;
    switch (route) {
      case app::Route::Changes:
        view.focused_pane = app::Pane::Changes;
        break;
      case app::Route::History:
        view.focused_pane = app::Pane::History;
        break;
      default:
        view.focused_pane = app::Pane::Context;
        view.context_pane.tab = static_cast<app::ContextTab>(static_cast<std::uint8_t>(route) - 2);
        break;
    }
  }
};

LargeState& large_state() {
  static LargeState state;
  return state;
}

// The layout of one 200x60 frame of each route, from the live record.
void BM_AppLayout(benchmark::State& state) {
  auto& large = large_state();
  large.show(static_cast<app::Route>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(large.app.layout());
}
BENCHMARK(BM_AppLayout)->DenseRange(0, app::kRouteCount - 1)->Unit(benchmark::kMicrosecond);

// The same from a snapshot, as the renderer asks for it.
void BM_FrameLayoutOfSnapshot(benchmark::State& state) {
  auto& large = large_state();
  large.show(static_cast<app::Route>(state.range(0)));
  const app::AppSnapshot snapshot = large.app.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(app::App::frame_layout(snapshot, 200, 60));
}
BENCHMARK(BM_FrameLayoutOfSnapshot)->DenseRange(0, app::kRouteCount - 1)->Unit(benchmark::kMicrosecond);

// Building the memo: what a new context or a collapsed folder costs once.
void BM_RepositoryMemo(benchmark::State& state) {
  auto& large = large_state();
  for (auto _ : state) {
    benchmark::DoNotOptimize(app::build_repository_memo(large.app.repository, large.app.view.changes_pane.collapsed));
  }
}
BENCHMARK(BM_RepositoryMemo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Snapshot(benchmark::State& state) {
  auto& large = large_state();
  for (auto _ : state) benchmark::DoNotOptimize(large.app.snapshot());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

// One cursor key applied in the Changes pane, with the layout taken before and after it,
// alternating down and up so the state stays put.
void BM_CursorMotion(benchmark::State& state) {
  auto& large = large_state();
  large.show(app::Route::Changes);
  bool down = true;
  for (auto _ : state) {
    const auto kind = down ? app::MotionKind::Down : app::MotionKind::Up;
    benchmark::DoNotOptimize(large.app.apply(app::Action{app::Action::Motion{kind}}));
    down = !down;
  }
}
BENCHMARK(BM_CursorMotion)->Unit(benchmark::kMicrosecond);

}  // namespace
