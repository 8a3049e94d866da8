// A 200 x 60 frame of the Changes route on the large state of large_app_state.hpp: the renderer
// alone, the renderer with the terminal's diff, the frame's inputs gathered afresh, and one key
// that moves the cursor (apply, snapshot, draw, diff). The steady-state frames take the layout
// and the tree rows as gathered once for the snapshot, as they are once the record keeps them.
#include <benchmark/benchmark.h>

#include <memory>

#include "large_app_state.hpp"
#include "tui/memory_backend.hpp"
#include "tui/terminal.hpp"
#include "ui/frame.hpp"
#include "ui/frame_inputs.hpp"

namespace {

using namespace ovix;

constexpr tui::Size kSize{200, 60};

// The measures as the record keeps them, taken once.
ui::ListMeasures kept_measures() {
  auto& large = bench::large_app_state();
  return {std::make_shared<const ui::TreeRows>(large.tree_rows),
          large.natural[static_cast<std::size_t>(app::Route::Changes)], large.context_header_lines};
}

ui::FrameInputs measured_inputs(const app::AppSnapshot& snapshot) {
  return ui::frame_inputs(snapshot, kSize, kept_measures());
}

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

void BM_DrawChangesFrame(benchmark::State& state) {
  auto& large = bench::large_app_state();
  const auto snapshot = large.app.snapshot();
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
BENCHMARK(BM_DrawChangesFrame)->Unit(benchmark::kMicrosecond);

// What a frame pays on top while nothing keeps the tree rows, the natural width and the Context
// header: all gathered from the snapshot's whole status map.
void BM_GatherChangesInputs(benchmark::State& state) {
  auto& large = bench::large_app_state();
  const auto snapshot = large.app.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(ui::frame_inputs(snapshot, kSize));
}
BENCHMARK(BM_GatherChangesInputs)->Unit(benchmark::kMillisecond);

// One cursor key, alternating down and up: apply, snapshot, draw and diff.
void BM_CursorKeyRedraw(benchmark::State& state) {
  auto& large = bench::large_app_state();
  const theme::Theme theme;
  auto backend = std::make_unique<tui::MemoryBackend>(kSize);
  tui::MemoryBackend* memory = backend.get();
  tui::Terminal terminal(std::move(backend));
  const auto measures = kept_measures();
  bool down = true;
  for (auto _ : state) {
    const auto kind = down ? app::MotionKind::Down : app::MotionKind::Up;
    benchmark::DoNotOptimize(large.app.apply(app::Action{app::Action::Motion{kind}}));
    const auto snapshot = large.app.snapshot();
    const auto inputs = ui::frame_inputs(snapshot, kSize, measures);
    auto drawn = terminal.draw([&](tui::Frame& frame) { ui::render_frame(frame, snapshot, theme, inputs); });
    benchmark::DoNotOptimize(drawn);
    benchmark::DoNotOptimize(memory->take_output());
    down = !down;
  }
}
BENCHMARK(BM_CursorKeyRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
