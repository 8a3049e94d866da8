// A 200 x 60 frame of the Changes route on the large state of large_app_state.hpp: the renderer
// alone, the renderer with the terminal's diff, the frame's inputs (layout and tree rows, from
// the record's memo), and one key that moves the cursor (apply, snapshot, inputs, draw, diff).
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

}  // namespace
