// Exact diff acquisition against the patch command it runs: 128 small modified files, and a
// worktree patch of about 38 MB in 500 hunks. The acquisition's own work (parsing, whole contents,
// the identity re-reads) should stay a small multiple of Git producing the patch.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// The acquisition of a folder's paths against the floor, Git's diff of the folder alone.
void acquire_against_folder_diff(benchmark::State& state, const std::filesystem::path& root,
                                 const git::diff::DiffRequest& request, const std::filesystem::path& folder_name,
                                 const std::filesystem::path& folder) {
  const auto settings = git::diff::diff_job_settings();
  const auto floor = git::GitCommand::make(
      root, git::diff::patch_command_args({{folder_name}, request.target, request.context_lines, false}));
  const auto covers = [&](std::string_view path) {
    return std::ranges::binary_search(request.paths, std::filesystem::path(path));
  };
  Clock::duration floor_time{}, acquire_time{};
  for (auto _ : state) {
    const auto start = Clock::now();
    auto command = floor;
    command.allow_stdout_truncation = true;
    const auto patch = git::run(settings, command, {});
    const auto middle = Clock::now();
    const auto diff =
        folder.empty() ? git::diff::acquire_exact_diff(root, request, settings, {})
                       : git::diff::acquire_folder_diff(root, {{}, request.target, request.context_lines, false},
                                                        {folder, covers}, settings, {});
    const auto end = Clock::now();
    if (!patch || !diff) {
      state.SkipWithError(!patch ? "the floor failed" : "the acquisition failed");
      return;
    }
    floor_time += middle - start;
    acquire_time += end - middle;
  }
  const auto ms = [&](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count() / static_cast<double>(state.iterations());
  };
  state.counters["floor_ms"] = ms(floor_time);
  state.counters["acquire_ms"] = ms(acquire_time);
  state.counters["acquire_over_floor"] = ms(acquire_time) / ms(floor_time);
}

// A folder's preview with 10,000 modified files: its changed paths, which the acquisition gives
// Git as the folder (1) or path by path (0), against the floor `git diff -- big`.
void BM_AcquireFolderOfModifiedFiles(benchmark::State& state) {
  git::diff::DiffRequest request{{}, {git::diff::DiffTarget::Worktree{}}, 3, false};
  for (int f = 10000; f < 20000; ++f) request.paths.emplace_back("big/f" + std::to_string(f));
  for (int f = 1; f <= 100; ++f) request.paths.emplace_back("big/u" + std::to_string(f));
  std::ranges::sort(request.paths);
  acquire_against_folder_diff(state, bench::modified_folder_repository(), request, "big",
                              state.range(0) == 1 ? "big" : "");
}
BENCHMARK(BM_AcquireFolderOfModifiedFiles)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A folder of only untracked files (the argument: how many) in a repository whose index holds
// 100,000 entries, against the floor `git diff -- new`. No diff runs: the two identity reads of
// the files, each with its Git runs over the whole index, are the cost.
void BM_AcquireFolderOfUntrackedFiles(benchmark::State& state) {
  const auto& root = bench::untracked_folder_repository();
  git::diff::DiffRequest request{{}, {git::diff::DiffTarget::Worktree{}}, 3, false};
  for (int f = 0; f < state.range(0); ++f) request.paths.emplace_back("new/n" + std::to_string(10000 + f));
  acquire_against_folder_diff(state, root, request, "new", "new");
}
BENCHMARK(BM_AcquireFolderOfUntrackedFiles)->Arg(50)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
