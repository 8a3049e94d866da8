// A 200 x 60 frame of the Changes route on the large state of large_app_state.hpp: the renderer
// alone, the renderer with the terminal's diff, the frame's inputs (layout and tree rows, from
// the record's memo), and one key that moves the cursor (apply, snapshot, inputs, draw, diff).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "large_app_state.hpp"
#include "tui/memory_backend.hpp"
#include "tui/terminal.hpp"
#include "ui/frame.hpp"
#include "ui/frame_inputs.hpp"

namespace {

using namespace ovix;

constexpr tui::Size kSize{200, 60};

ui::FrameInputs measured_inputs(const app::AppSnapshot& snapshot) { return ui::frame_inputs(snapshot, kSize); }

void BM_RenderChangesFrame(benchmark::State& state) {
  auto& large = bench::large_app_state();
  const auto snapshot = large.app.snapshot();
  const auto inputs = measured_inputs(snapshot);
  const theme::Theme theme;
  tui::Buffer buffer({0, 0, kSize.width, kSize.height});
  for (auto _ : state) {
    buffer.reset();
    tui::Frame frame(buffer);
    benchmark::DoNotOptimize(ui::render_frame(frame, snapshot, theme, inputs));
  }
}
BENCHMARK(BM_RenderChangesFrame)->Unit(benchmark::kMicrosecond);

// Draws `snapshot` and diffs it against the last frame, once per iteration.
void draw_frames(benchmark::State& state, const app::AppSnapshot& snapshot) {
  const auto inputs = measured_inputs(snapshot);
  const theme::Theme theme;
  auto backend = std::make_unique<tui::MemoryBackend>(kSize);
  tui::MemoryBackend* memory = backend.get();
  tui::Terminal terminal(std::move(backend));
  for (auto _ : state) {
    ui::HitMap map;
    auto drawn = terminal.draw([&](tui::Frame& frame) { map = ui::render_frame(frame, snapshot, theme, inputs); });
    benchmark::DoNotOptimize(drawn);
    benchmark::DoNotOptimize(memory->take_output());
  }
}

void BM_DrawChangesFrame(benchmark::State& state) { draw_frames(state, bench::large_app_state().app.snapshot()); }
BENCHMARK(BM_DrawChangesFrame)->Unit(benchmark::kMicrosecond);

// What a frame pays for its layout and tree rows: the memo's, shared with the snapshot.
void BM_GatherChangesInputs(benchmark::State& state) {
  auto& large = bench::large_app_state();
  const auto snapshot = large.app.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(ui::frame_inputs(snapshot, kSize));
}
BENCHMARK(BM_GatherChangesInputs)->Unit(benchmark::kMicrosecond);

// One cursor key, alternating down and up: apply, snapshot, draw and diff.
void BM_CursorKeyRedraw(benchmark::State& state) {
  auto& large = bench::large_app_state();
  const theme::Theme theme;
  auto backend = std::make_unique<tui::MemoryBackend>(kSize);
  tui::MemoryBackend* memory = backend.get();
  tui::Terminal terminal(std::move(backend));
  bool down = true;
  for (auto _ : state) {
    const auto kind = down ? app::MotionKind::Down : app::MotionKind::Up;
    benchmark::DoNotOptimize(large.app.apply(app::Action{app::Action::Motion{kind}}));
    const auto snapshot = large.app.snapshot();
    const auto inputs = ui::frame_inputs(snapshot, kSize);
    auto drawn = terminal.draw([&](tui::Frame& frame) { ui::render_frame(frame, snapshot, theme, inputs); });
    benchmark::DoNotOptimize(drawn);
    benchmark::DoNotOptimize(memory->take_output());
    down = !down;
  }
}
BENCHMARK(BM_CursorKeyRedraw)->Unit(benchmark::kMicrosecond);

// The other routes, each in Split so the Preview with its detail lines is in every frame: the
// History with one expanded commit of 10,000 files, and the four Context tabs over 2,000
// branches, 2,000 tags, 50 remotes and 500 stashes, one of them expanded with 10,000 paths.
std::vector<std::filesystem::path> many_paths(std::size_t n) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    paths.emplace_back("src/part" + std::to_string(i / 500) + "/unit" + std::to_string(i / 50 % 10) + "/file" +
                       std::to_string(i) + ".cpp");
  }
  return paths;
}

app::AppSnapshot route_snapshot(app::Route route) {
  auto snapshot = bench::large_app_state().app.snapshot();
  const std::string first = (*snapshot.history.entries)[0]->commit->id;
  snapshot.view.history_pane.selected_commit = first;
  snapshot.view.history_pane.expanded_commit = first;
  snapshot.commit_files =
      std::make_shared<const git::history::ChangedPaths>(git::history::ChangedPaths{first, many_paths(10'000)});
  for (std::size_t i = 0; i < 50; ++i) {
    const std::string name = "remote" + std::to_string(i);
    snapshot.remotes.edit().push_back({name, name, {"https://example.com/" + name + ".git"}, {}, first});
  }
  for (std::size_t i = 0; i < 500; ++i) {
    char id[41];
    std::snprintf(id, sizeof id, "%040zx", i + 7);
    git::stash::StashEntry stash;
    stash.key = {id, id, first, "2025-06-01T10:00:00+00:00", "On main: work " + std::to_string(i), 0};
    stash.selector = "stash@{" + std::to_string(i) + "}";
    stash.subject = stash.key.subject;
    if (i == 0) stash.paths = many_paths(10'000);
    snapshot.stashes.edit().push_back(std::move(stash));
  }
  snapshot.view.context_pane.expanded_stashes.insert(snapshot.stashes[0].key);
  // The trees as the application builds them once when the files arrive, shared by every frame.
  snapshot.expanded_trees = app::refresh_expanded_trees(nullptr, snapshot.commit_files, snapshot.stashes,
                                                        snapshot.view.context_pane.expanded_stashes);
  snapshot.view.context_pane.selected_stash = snapshot.stashes[0].key;
  snapshot.view.context_pane.selected_branch = snapshot.branches[0].full_name;
  snapshot.view.preview_pane.source =
      route == app::Route::History ? app::PreviewSource::History : app::PreviewSource::Context;
  switch (route) {
    case app::Route::Changes: snapshot.view.focused_pane = app::Pane::Changes; break;
    case app::Route::History: snapshot.view.focused_pane = app::Pane::History; break;
    case app::Route::Branches: snapshot.view.context_pane.tab = app::ContextTab::Branches; break;
    case app::Route::Tags: snapshot.view.context_pane.tab = app::ContextTab::Tags; break;
    case app::Route::Remotes: snapshot.view.context_pane.tab = app::ContextTab::Remotes; break;
    case app::Route::Stashes: snapshot.view.context_pane.tab = app::ContextTab::Stashes; break;
  }
  if (route != app::Route::Changes && route != app::Route::History) snapshot.view.focused_pane = app::Pane::Context;
  return snapshot;
}

void BM_DrawRouteFrame(benchmark::State& state) {
  draw_frames(state, route_snapshot(static_cast<app::Route>(state.range(0))));
}
BENCHMARK(BM_DrawRouteFrame)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

// The layout of those routes: the natural width walks the route's whole list.
void BM_GatherRouteInputs(benchmark::State& state) {
  const auto snapshot = route_snapshot(static_cast<app::Route>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ui::frame_inputs(snapshot, kSize));
}
BENCHMARK(BM_GatherRouteInputs)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
