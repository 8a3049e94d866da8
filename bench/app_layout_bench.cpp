// Per-frame work of the application on the large state of large_app_state.hpp; what is timed is
// what every frame or key pays on top of the widths and rows measured once.
#include <benchmark/benchmark.h>

#include "app/app.hpp"
#include "app/context_summary.hpp"
#include "app/frame_layout.hpp"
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

// One cursor key applied, alternating down and up so the state stays put.
void BM_CursorMotion(benchmark::State& state) {
  auto& large = large_app_state();
  bool down = true;
  for (auto _ : state) {
    const auto kind = down ? app::MotionKind::Down : app::MotionKind::Up;
    benchmark::DoNotOptimize(large.app.apply(app::Action{app::Action::Motion{kind}}));
    down = !down;
  }
}
BENCHMARK(BM_CursorMotion)->Unit(benchmark::kMicrosecond);

}  // namespace
