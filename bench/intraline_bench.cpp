// Intra-line comparison runs on the diff job's thread after syntax preparation. A pair is
// compared only up to 1,000 x 1,000 clusters; these measure that cap, the pairs over it (marked
// whole without a table), and the worst a prepared diff can hold: a 4 MiB patch of capped pairs.

#include <benchmark/benchmark.h>

#include <string>

#include "diff/intraline/compute_intraline.hpp"

namespace ovix::diff::intraline {
namespace {

using git::diff::DiffLine;
using git::diff::ExactDiff;
using git::diff::LineKind;

// `length` bytes of ASCII letters, different per seed, with a common stretch so the walk matches.
std::string line_text(std::size_t length, unsigned seed) {
  std::string out;
  out.reserve(length);
  for (std::size_t k = 0; k < length; ++k) {
    out += static_cast<char>('a' + ((k % 7 == 0) ? (k * 31 + seed) % 26 : k % 26));
  }
  return out;
}

// One hunk of `pairs` removed lines followed by as many added lines of these lengths.
ExactDiff pairs_diff(std::size_t pairs, std::size_t old_length, std::size_t new_length) {
  ExactDiff diff;
  auto& hunk = diff.files.emplace_back().hunks.emplace_back();
  auto append = [&hunk](std::string text, LineKind kind) {
    DiffLine& line = hunk.lines.emplace_back();
    line.text = std::move(text);
    line.kind = kind;
  };
  for (std::size_t k = 0; k < pairs; ++k) append(line_text(old_length, 1 + k), LineKind::Removed);
  for (std::size_t k = 0; k < pairs; ++k) append(line_text(new_length, 2 + k), LineKind::Added);
  return diff;
}

void run(benchmark::State& state, const ExactDiff& source) {
  ExactDiff diff = source;
  for (auto _ : state) {
    compute_intraline(diff);
    benchmark::DoNotOptimize(diff.files.front().hunks.front().lines.front().ranges.data());
  }
}

void BM_IntralineCappedPair(benchmark::State& state) { run(state, pairs_diff(1, 1000, 1000)); }
BENCHMARK(BM_IntralineCappedPair)->Unit(benchmark::kMillisecond);

void BM_IntralinePairOverTheCap(benchmark::State& state) { run(state, pairs_diff(1, 1001, 1000)); }
BENCHMARK(BM_IntralinePairOverTheCap)->Unit(benchmark::kMicrosecond);

void BM_IntralineOneMebibyteLine(benchmark::State& state) { run(state, pairs_diff(1, 1u << 20, 1u << 20)); }
BENCHMARK(BM_IntralineOneMebibyteLine)->Unit(benchmark::kMillisecond);

// About 2,000 capped pairs of 1,000-byte lines: 4 MiB of patch, the acquisition limit.
void BM_IntralineFourMebibyteDiff(benchmark::State& state) { run(state, pairs_diff(2048, 1000, 1000)); }
BENCHMARK(BM_IntralineFourMebibyteDiff)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace ovix::diff::intraline
