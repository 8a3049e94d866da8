// Exact diff acquisition against the patch command it runs: 128 small modified files, and a
// worktree patch of about 38 MB in 500 hunks. The acquisition's own work (parsing, whole contents,
// the identity re-reads) should stay a small multiple of Git producing the patch.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "diff_fixtures.hpp"
#include "git/command/runner.hpp"
#include "git/diff/acquire_exact_diff.hpp"

namespace {

using namespace ovix;
using Clock = std::chrono::steady_clock;

// `patch_limit` lifts the diff job's 4 MiB output limit for a patch that is meant to be larger
// (the acquisition would otherwise stop at the limit while the bare command failed outright).
void acquire_against_patch(benchmark::State& state, const std::filesystem::path& root, std::size_t patch_limit = 0) {
  const git::diff::DiffRequest request{{}, {git::diff::DiffTarget::Worktree{}}, 3, false};
  auto settings = git::diff::diff_job_settings();
  if (patch_limit != 0) settings.stdout_limit = patch_limit;
  const auto command = git::GitCommand::make(root, git::diff::patch_command_args(request));
  Clock::duration patch_time{}, acquire_time{};
  std::size_t hunks = 0;
  bool cut = false;
  for (auto _ : state) {
    const auto start = Clock::now();
    const auto patch = git::run(settings, command, {});
    const auto middle = Clock::now();
    const auto diff = git::diff::acquire_exact_diff(root, request, settings, {});
    const auto end = Clock::now();
    if (!patch) {
      state.SkipWithError("the patch command failed");
      return;
    }
    if (!diff) {
      state.SkipWithError("the acquisition failed");
      return;
    }
    hunks = 0;
    for (const auto& file : diff->files) hunks += file.hunks.size();
    cut = !diff->notices.empty();
    patch_time += middle - start;
    acquire_time += end - middle;
  }
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["patch_ms"] = ms(patch_time);
  state.counters["acquire_ms"] = ms(acquire_time);
  state.counters["acquire_over_patch"] = ms(acquire_time) / ms(patch_time);
  state.counters["hunks"] = static_cast<double>(hunks);
  state.counters["truncated"] = cut ? 1 : 0;
}

void BM_AcquireSmallFiles(benchmark::State& state) {
  acquire_against_patch(state, bench::small_changes_repository());
}
BENCHMARK(BM_AcquireSmallFiles)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AcquireLargePatch(benchmark::State& state) {
  acquire_against_patch(state, bench::large_patch_repository(), 64 * 1024 * 1024);
}
BENCHMARK(BM_AcquireLargePatch)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
