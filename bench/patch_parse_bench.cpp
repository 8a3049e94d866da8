// Parsing Git's patch output at the acquisition's 4 MiB limit: many files of a few hunks each,
// and one file whose single hunk holds 200,000 lines. Both should cost the same per byte.
#include <benchmark/benchmark.h>

#include <string>

#include "git/diff/patch_parser.hpp"

namespace {

using namespace ovix::git::diff;

constexpr std::size_t kPatchBytes = 4 * 1024 * 1024;

std::string file_header(std::size_t n) {
  const std::string name = "src/module" + std::to_string(n / 10) + "/file" + std::to_string(n) + ".cpp";
  return "diff --git a/" + name + " b/" + name + "\nindex " + std::string(40, 'a') + ".." + std::string(40, 'b') +
         " 100644\n--- a/" + name + "\n+++ b/" + name + "\n";
}

// 500 hunks, five to a file, each line a plausible line of code; filled up to the limit.
std::string many_hunks() {
  constexpr std::size_t kHunks = 500;
  const std::size_t lines_per_hunk = kPatchBytes / kHunks / 48;
  std::string out;
  out.reserve(kPatchBytes + 4096);
  for (std::size_t h = 0; h < kHunks; ++h) {
    if (h % 5 == 0) out += file_header(h / 5);
    const std::size_t start = 1 + (h % 5) * 1000;
    out += "@@ -" + std::to_string(start) + "," + std::to_string(lines_per_hunk) + " +" + std::to_string(start) + "," +
           std::to_string(lines_per_hunk) + " @@ void function_" + std::to_string(h) + "()\n";
    for (std::size_t i = 0; i < lines_per_hunk; ++i) {
      const char prefix = i % 7 == 3 ? '-' : i % 7 == 4 ? '+' : ' ';
      out += prefix;
      out += "    const auto value = compute(" + std::to_string(i) + ", other);\n";
    }
  }
  return out;
}

// One hunk of 200,000 added lines, each of the same length, filling the limit.
std::string one_hunk() {
  constexpr std::size_t kLines = 200000;
  const std::size_t line_bytes = (kPatchBytes - 200) / kLines;  // with prefix and line feed
  std::string out = file_header(0) + "@@ -0,0 +1," + std::to_string(kLines) + " @@\n";
  out.reserve(kPatchBytes + 4096);
  const std::string text(line_bytes - 2, 'x');
  for (std::size_t i = 0; i < kLines; ++i) {
    out += '+';
    out += text;
    out += '\n';
  }
  return out;
}

void run(benchmark::State& state, const std::string& patch) {
  const DiffRequest request{{}, {DiffTarget::Worktree{}}, 3, false};
  for (auto _ : state) {
    auto parsed = parse_patch(patch, false, request);
    if (!parsed) state.SkipWithError("the generated patch did not parse");
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * patch.size()));
  state.counters["patch_bytes"] = static_cast<double>(patch.size());
}

void BM_PatchParseManyHunks(benchmark::State& state) {
  static const std::string patch = many_hunks();
  run(state, patch);
}
BENCHMARK(BM_PatchParseManyHunks)->Unit(benchmark::kMillisecond);

void BM_PatchParseOneLargeHunk(benchmark::State& state) {
  static const std::string patch = one_hunk();
  run(state, patch);
}
BENCHMARK(BM_PatchParseOneLargeHunk)->Unit(benchmark::kMillisecond);

}  // namespace
