// The Preview's rows at scale: building a 50,000-row presentation, drawing a 200 x 60 window of
// it unwrapped (at the top and at the end) and wrapped at the end, whose cost grows with the
// position, and measuring every row's wrapped height, afresh and from the memo.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "diff/render/build_rows.hpp"
#include "diff/render/measure.hpp"
#include "diff/render/measure_memo.hpp"
#include "diff/render/render_rows.hpp"
#include "theme/theme.hpp"
#include "tui/buffer.hpp"

namespace {

using namespace ovix;

// 100 files of 10 hunks of 48 lines: with their headers, 49,100 rows plus the file headers.
const git::diff::ExactDiff& large_diff() {
  static const git::diff::ExactDiff diff = [] {
    git::diff::ExactDiff d;
    std::uint64_t id = 1;
    for (int f = 0; f < 100; ++f) {
      auto& file = d.files.emplace_back();
      file.id = id++;
      file.old_path = file.new_path = "src/module" + std::to_string(f) + "/source_file.rs";
      for (int h = 0; h < 10; ++h) {
        auto& hunk = file.hunks.emplace_back();
        hunk.id = id++;
        hunk.header = "@@ -" + std::to_string(h * 100 + 1) + ",48 +" + std::to_string(h * 100 + 1) + ",48 @@ fn f() {";
        for (int l = 0; l < 48; ++l) {
          auto& line = hunk.lines.emplace_back();
          line.kind = l % 8 == 3 ? git::diff::LineKind::Removed
                      : l % 8 == 4 ? git::diff::LineKind::Added
                                   : git::diff::LineKind::Context;
          line.text = "\tlet value_" + std::to_string(l) + " = compute(input, " + std::to_string(h * 1000 + l) +
                      ") + other_value * 2; // a comment that runs on for a while";
          line.spans = {{"keyword", 1, 4}, {"variable", 5, 12}, {"function", 20, 27}, {"comment", 60, 90}};
          line.ranges = {{20, 27}};
          line.old_number = static_cast<std::uint32_t>(h * 100 + 1 + l);
          line.new_number = line.old_number;
        }
      }
    }
    return d;
  }();
  return diff;
}

const diff::DiffPresentation& large_presentation() {
  static const diff::DiffPresentation p = diff::render::build_diff_rows(large_diff(), {{}, true, false});
  return p;
}

void BM_BuildDiffRows(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(diff::render::build_diff_rows(large_diff(), {{}, true, false}));
  state.counters["rows"] = static_cast<double>(large_presentation().rows->size());
}
BENCHMARK(BM_BuildDiffRows)->Unit(benchmark::kMillisecond);

// Draws the 200 x 60 window at `scroll` (rows unwrapped, screen lines wrapped).
void draw(benchmark::State& state, bool wrap, bool at_end) {
  const auto& p = large_presentation();
  const theme::Theme theme = *theme::parse_theme("everforest-dark-hard", theme::ColorDepth::TrueColor);
  const tui::Rect area{0, 0, 200, 60};
  diff::render::DiffViewport viewport;
  viewport.wrap = wrap;
  if (at_end) {
    std::uint64_t lines = p.rows->size();
    if (wrap) {
      lines = 0;
      const std::uint16_t width = 200 - diff::render::gutter_width(p.largest_line_number);
      for (const auto& row : *p.rows) lines += diff::render::wrapped_line_count(row, width);
    }
    viewport.scroll = lines - 60;
  }
  tui::Buffer buf(area);
  for (auto _ : state) {
    buf.reset();
    diff::render::render_diff_rows(buf, area, p, theme, viewport);
    benchmark::DoNotOptimize(buf);
  }
}

void BM_RenderUnwrappedTop(benchmark::State& state) { draw(state, false, false); }
BENCHMARK(BM_RenderUnwrappedTop)->Unit(benchmark::kMicrosecond);
void BM_RenderUnwrappedEnd(benchmark::State& state) { draw(state, false, true); }
BENCHMARK(BM_RenderUnwrappedEnd)->Unit(benchmark::kMicrosecond);
void BM_RenderWrappedEnd(benchmark::State& state) { draw(state, true, true); }
BENCHMARK(BM_RenderWrappedEnd)->Unit(benchmark::kMicrosecond);

void BM_WrappedLineCountAllRows(benchmark::State& state) {
  const auto& p = large_presentation();
  for (auto _ : state) {
    std::uint64_t total = 0;
    for (const auto& row : *p.rows) total += diff::render::wrapped_line_count(row, 100);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_WrappedLineCountAllRows)->Unit(benchmark::kMillisecond);

// The same heights from the presentation's memo, as a frame after the first gets them.
void BM_WrappedLineCountMemo(benchmark::State& state) {
  const diff::render::MeasureMemo memo(large_presentation());
  benchmark::DoNotOptimize(memo.wrapped(100));
  for (auto _ : state) benchmark::DoNotOptimize(memo.wrapped(100).total);
}
BENCHMARK(BM_WrappedLineCountMemo)->Unit(benchmark::kMicrosecond);

}  // namespace
