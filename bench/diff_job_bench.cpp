// The diff preparation job end to end: a cold preparation of the large patch next to the bare
// patch command, the same request answered by its three caches, a large C++ file whose syntax
// stage dominates next to one parse of it, and the resident memory the caches keep for large
// diffs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "diff/syntax/highlight_cache.hpp"
#include "diff/syntax/parse_handles.hpp"
#include "diff_fixtures.hpp"
#include "git/command/runner.hpp"
#include "git/diff/acquire_exact_diff.hpp"
#include "tasks/prepare_diff.hpp"

namespace {

using namespace ovix;
using Clock = std::chrono::steady_clock;

double ms_per_iteration(Clock::duration total, const benchmark::State& state) {
  return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
}

// Every change of the worktree against the index, unified rows of the patch, in context `generation`.
tasks::DiffJobRequest worktree_request(const std::filesystem::path& root, std::uint64_t generation = 1) {
  return tasks::DiffJobRequest{root,
                               root,
                               git::diff::DiffRequest{{}, {git::diff::DiffTarget::Worktree{}}, 3, false},
                               model::DiscoveryGeneration(generation),
                               generation,
                               config::PreviewLayout::Unified,
                               config::PreviewScope::Patch};
}

bool prepared_or_skip(benchmark::State& state, const tasks::DiffJobOutcome& outcome) {
  if (outcome) return true;
  state.SkipWithError(("the preparation failed: " + outcome.error().message).c_str());
  return false;
}

std::size_t rows_of(const tasks::DiffJobOutcome& outcome) {
  const auto& rows = outcome->presentation->rows;
  return rows ? rows->size() : 0;
}

// The time of each stage as the job reports it, summed over the iterations.
struct StageTimes {
  double acquisition_us = 0, syntax_us = 0, presentation_us = 0;

  void add(const tasks::DiffJobReport& report) {
    acquisition_us += static_cast<double>(report.acquisition_us);
    syntax_us += static_cast<double>(report.syntax_us);
    presentation_us += static_cast<double>(report.presentation_us);
  }

  // Milliseconds per iteration as counters.
  void report(benchmark::State& state) const {
    const double n = static_cast<double>(state.iterations()) * 1000.0;
    state.counters["acquisition_ms"] = acquisition_us / n;
    state.counters["syntax_ms"] = syntax_us / n;
    state.counters["presentation_ms"] = presentation_us / n;
  }
};

// Cold: fresh caches each time, so all three stages run; next to it the patch command alone with
// the job's own Git settings (its output cut at 4 MiB like the job's).
void BM_PrepareLargePatchCold(benchmark::State& state) {
  const auto& root = bench::large_patch_repository();
  const auto request = worktree_request(root);
  const auto settings = git::diff::diff_job_settings();
  const auto command = git::GitCommand::make(root, git::diff::patch_command_args(request.request));
  Clock::duration patch_time{}, prepare_time{};
  tasks::DiffJobReport report;
  StageTimes stages;
  std::size_t rows = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto patch = git::run(settings, command, {});
    const auto middle = Clock::now();
    platform::BreakableLock<tasks::DiffCaches> caches;
    const auto outcome = tasks::prepare_diff(request, {}, caches, settings, &report);
    const auto end = Clock::now();
    benchmark::DoNotOptimize(patch);
    if (!prepared_or_skip(state, outcome)) return;
    rows = rows_of(outcome);
    patch_time += middle - start;
    prepare_time += end - middle;
    stages.add(report);
  }
  stages.report(state);
  state.counters["patch_ms"] = ms_per_iteration(patch_time, state);
  state.counters["prepare_ms"] = ms_per_iteration(prepare_time, state);
  state.counters["prepare_over_patch"] = ms_per_iteration(prepare_time, state) / ms_per_iteration(patch_time, state);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PrepareLargePatchCold)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same request again: three cache hits, no Git, no highlighting, no rows.
void BM_PrepareLargePatchFromTheCaches(benchmark::State& state) {
  const auto request = worktree_request(bench::large_patch_repository());
  platform::BreakableLock<tasks::DiffCaches> caches;
  if (!prepared_or_skip(state, tasks::prepare_diff(request, {}, caches))) return;
  tasks::DiffJobReport report;
  for (auto _ : state) {
    auto outcome = tasks::prepare_diff(request, {}, caches, git::diff::diff_job_settings(), &report);
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["all_hits"] = report.diff_cache_hit && report.syntax_cache_hit && report.presentation_cache_hit;
}
BENCHMARK(BM_PrepareLargePatchFromTheCaches)->Unit(benchmark::kMillisecond)->UseRealTime();

// One bare parse of the file's new side, tree freed: the floor of the syntax stage, which
// highlights the whole new side (the whole-file view shows all of it) and a parse cannot be split.
Clock::duration parse_time(const std::string& text) {
  const auto compiled = diff::syntax::highlight_configs().get(diff::syntax::Language::Cpp);
  if (!compiled) return {};
  const auto start = Clock::now();
  const diff::syntax::ParserHandle parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), (*compiled)->grammar)) return {};
  benchmark::DoNotOptimize(diff::syntax::parse_text(*parser, text));
  return Clock::now() - start;
}

// A 10,000-line C++ file, cold, with each stage's time as the job reports it and, after each
// preparation, the parse floor.
void prepare_cpp_cold(benchmark::State& state, const std::filesystem::path& root) {
  const auto request = worktree_request(root);
  std::ifstream in(root / "widget.cpp", std::ios::binary);
  const std::string new_side((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  tasks::DiffJobReport report;
  StageTimes stages;
  Clock::duration parsing{};
  std::size_t rows = 0;
  for (auto _ : state) {
    platform::BreakableLock<tasks::DiffCaches> caches;
    const auto outcome = tasks::prepare_diff(request, {}, caches, git::diff::diff_job_settings(), &report);
    if (!prepared_or_skip(state, outcome)) return;
    rows = rows_of(outcome);
    stages.add(report);
    state.PauseTiming();
    parsing += parse_time(new_side);
    state.ResumeTiming();
  }
  stages.report(state);
  const double parse_ms = ms_per_iteration(parsing, state);
  state.counters["parse_floor_ms"] = parse_ms;
  state.counters["syntax_over_parse"] = stages.syntax_us / (static_cast<double>(state.iterations()) * 1000.0) / parse_ms;
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_PrepareCppOneChangedLine(benchmark::State& state) {
  prepare_cpp_cold(state, bench::cpp_one_changed_line_repository());
}
BENCHMARK(BM_PrepareCppOneChangedLine)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrepareCpp500ChangedLines(benchmark::State& state) {
  prepare_cpp_cold(state, bench::cpp_500_changed_lines_repository());
}
BENCHMARK(BM_PrepareCpp500ChangedLines)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Resident memory while one set of caches takes 16 distinct large diffs (four files with two
// 1 MiB sides each; each request in a context of its own, as after a reload), then 16 more, which
// evict the first ones. The whole contents are shared by the cached diff and its prepared copy.
void BM_ResidentMemoryOfLargeDiffs(benchmark::State& state) {
  const auto& root = bench::large_sides_repository();
  for (auto _ : state) {
    const double before = resident_mib();
    platform::BreakableLock<tasks::DiffCaches> caches;
    std::uint64_t generation = 0;
    auto prepare_sixteen = [&] {
      for (int i = 0; i < 16; ++i) {
        if (!prepared_or_skip(state, tasks::prepare_diff(worktree_request(root, ++generation), {}, caches))) {
          return false;
        }
      }
      return true;
    };
    if (!prepare_sixteen()) return;
    const double after_16 = resident_mib();
    if (!prepare_sixteen()) return;
    const double after_32 = resident_mib();
    state.counters["rss_before_mib"] = before;
    state.counters["rss_after_16_mib"] = after_16;
    state.counters["rss_after_32_mib"] = after_32;
    state.counters["contents_mib_per_diff"] = 8;
  }
}
BENCHMARK(BM_ResidentMemoryOfLargeDiffs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
