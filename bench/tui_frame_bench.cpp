// Drawing and flushing a 200x60 frame of mixed text: a full repaint, and the common case of a
// frame that differs from the previous one in one line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tui/block.hpp"
#include "tui/layout.hpp"
#include "tui/memory_backend.hpp"
#include "tui/paragraph.hpp"
#include "tui/terminal.hpp"
#include "tui/text.hpp"

namespace {

using namespace ovix::tui;

Style colored(uint8_t fg, uint8_t bg) {
  Style s;
  s.fg = Color::rgb_color(fg, 200, 120);
  s.bg = Color::indexed(bg);
  return s;
}

std::vector<Line> mixed_lines(int count, int variant) {
  // Byte length and column count differ in most of these: double-width characters, a tab,
  // combining accents, a flag made of two code points, an emoji with a variation selector and a
  // private-use glyph.
  const char* const samples[] = {
      "src/tui/terminal.cpp  M  Draws a frame and writes the difference",
      "日本語のコミットメッセージ · 修正",
      "● 3f2a9c1 Merge branch 'feature/ünïcödé' into main 🚀",
      "    for (const auto& cell : buffer) { write(cell); }\t// tab",
      "╭─ e\u0301le\u0301ment ─╮ 🇩🇪 ❤\uFE0F \uF111 status",
  };
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    Line line;
    line.spans.push_back(Span{std::to_string(i + variant) + " ", colored(static_cast<uint8_t>(i), 236)});
    line.spans.push_back(Span{samples[i % 5], colored(static_cast<uint8_t>(i * 7), 235)});
    line.spans.push_back(Span{std::string(" ") + samples[(i + 2) % 5], Style{}});
    lines.push_back(std::move(line));
  }
  return lines;
}

void draw_screen(Frame& f, const std::vector<Line>& left, const std::vector<Line>& right) {
  auto [list, preview] = split(f.area(), Direction::Horizontal, {Constraint::length(80), Constraint::min(1)});
  // The tuples hold pointers, so listing the two panes does not copy their line vectors. Each pane
  // draws its border first and then its text, inside the area that Block::inner leaves.
  for (const auto& [area, lines, title] :
       {std::tuple{list, &left, " Changes · main "}, std::tuple{preview, &right, " Diff · worktree "}}) {
    Block block;
    block.title = Line::raw(title);
    block.border_style = colored(90, 237);
    block.render(area, f.buffer());
    Paragraph p;
    p.lines = *lines;
    p.render(Block::inner(area), f.buffer());
  }
}

// The terminal owns the backend and `memory` only observes it, so the pointer must not be used
// once the terminal is gone.
struct Scene {
  MemoryBackend* memory;
  std::unique_ptr<Terminal> terminal;
  std::vector<Line> left = mixed_lines(60, 0);
  std::vector<Line> right = mixed_lines(60, 1000);

  Scene() {
    auto backend = std::make_unique<MemoryBackend>(Size{200, 60});
    // Taken before the move below, which leaves `backend` null.
    memory = backend.get();
    terminal = std::make_unique<Terminal>(std::move(backend));
  }
};

void BM_FullFrame(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    // Clearing before every draw is what makes each iteration a full repaint; without it, later
    // frames would be identical to the one before. Its cost and that of taking the output are part
    // of the measured time.
    benchmark::DoNotOptimize(scene.terminal->clear());
    auto r = scene.terminal->draw([&](Frame& f) { draw_screen(f, scene.left, scene.right); });
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(scene.memory->take_output());
  }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMicrosecond);

void BM_OneChangedLine(benchmark::State& state) {
  Scene scene;
  int tick = 0;
  for (auto _ : state) {
    // The digit cycles from 0 to 9, so each frame differs from the one before, even when 9 returns
    // to 0. It stays one column wide, so the rest of the line does not shift between iterations;
    // only the first replaces the two-digit `30 `.
    scene.left[30].spans[0].text = std::to_string(tick++ % 10) + " ";
    auto r = scene.terminal->draw([&](Frame& f) { draw_screen(f, scene.left, scene.right); });
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(scene.memory->take_output());
  }
}
BENCHMARK(BM_OneChangedLine)->Unit(benchmark::kMicrosecond);

void BM_DisplayWidth(benchmark::State& state) {
  const std::string text = "● 3f2a9c1 Merge branch 'feature/ünïcödé' into main 🚀 日本語のコミットメッセージ";
  for (auto _ : state) benchmark::DoNotOptimize(display_width(text));
}
BENCHMARK(BM_DisplayWidth);

}  // namespace
