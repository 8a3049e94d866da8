// Reading a large working-tree status and building the repository model from it: the porcelain
// v2 parse (with one presence query per record), the folder map and the Changes tree rows.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "git/status/status_reader.hpp"
#include "model/path_tree/build_rows.hpp"
#include "model/path_tree/row_prefix.hpp"
#include "model/repository_context.hpp"

namespace {

using namespace ovix;

// A status output of `count` records over nested folders as Git prints it: tracked changes
// (modified, renamed, unmerged) in path order, then the untracked paths in path order.
std::string synthetic_status(std::size_t count) {
  const std::string a(40, 'a'), b(40, 'b'), c(40, 'c');
  // Zero-padded, so that generation order is path order.
  auto padded = [](std::size_t n, std::size_t width) {
    std::string digits = std::to_string(n);
    return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
  };
  auto path_of = [&](std::size_t i) {
    return "src/module" + padded(i / 1000, 3) + "/part" + padded(i / 100 % 10, 1) + "/file" + padded(i, 6) + ".cpp";
  };
  std::string tracked, untracked;
  tracked.reserve(count * 40);
  untracked.reserve(count * 40);
  for (std::size_t i = 0; i < count; ++i) {
    std::string path = path_of(i);
    switch (i % 10) {
      case 0: tracked += "1 .M N... 100644 100644 100644 " + a + " " + b + " " + path; break;
      case 1: tracked += "2 R. N... 100644 100644 100644 " + a + " " + b + " R100 " + path + '\0' + "old/" + path; break;
      case 2: tracked += "u UU N... 100644 100644 100644 100644 " + a + " " + b + " " + c + " " + path; break;
      default: untracked += "? " + path + '\0'; continue;
    }
    tracked += '\0';
  }
  return tracked + untracked;
}

// A root where no listed path exists, so every presence query is a real, failing lstat.
const std::filesystem::path& empty_root() {
  static const std::filesystem::path root = [] {
    auto dir = std::filesystem::temp_directory_path() / ("ovix-status-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }();
  return root;
}

git::repository::RepositoryDiscovery discovery() {
  return {empty_root(), empty_root() / ".git",
          git::repository::HeadState{git::repository::HeadState::Branch{"main", std::string(40, 'a')}}, std::nullopt,
          std::nullopt};
}

void BM_StatusParse(benchmark::State& state) {
  std::string output = synthetic_status(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    auto map = git::status::parse(empty_root(), output);
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(output.size()));
}
BENCHMARK(BM_StatusParse)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A tree of new files only, as Git lists them: no presence query, so the reader's own cost.
void BM_StatusParseUntracked(benchmark::State& state) {
  std::string output;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    output += "? untracked/d" + std::to_string(100 + i / 1000) + "/f" + std::to_string(100'000 + i) + '\0';
  }
  for (auto _ : state) {
    auto map = git::status::parse(empty_root(), output);
    benchmark::DoNotOptimize(map);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StatusParseUntracked)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_BuildContext(benchmark::State& state) {
  auto map = git::status::parse(empty_root(), synthetic_status(static_cast<std::size_t>(state.range(0)))).value();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = map;
    state.ResumeTiming();
    auto context = model::build_context("repo", discovery(), model::DiscoveryGeneration{1}, std::move(copy));
    benchmark::DoNotOptimize(context);
    state.PauseTiming();
    context.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildContext)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_TreeRows(benchmark::State& state) {
  auto map = git::status::parse(empty_root(), synthetic_status(100'000)).value();
  auto context = model::build_context("repo", discovery(), model::DiscoveryGeneration{1}, std::move(map));
  git::PathSet collapsed;
  if (state.range(0) != 0) {
    for (int m = 0; m < 100; m += 2) collapsed.emplace("src/module" + std::string(m < 10 ? "00" : "0") + std::to_string(m));
  }
  for (auto _ : state) {
    auto rows = context->tree_rows(collapsed);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_TreeRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Heap bytes in use (glibc's count of the main arena, where this single-threaded benchmark
// allocates).
double heap_megabytes() { return static_cast<double>(::mallinfo2().uordblks) / (1024.0 * 1024.0); }

// What 100,000 entries hold: the status map, then with the context's folder map, then with the
// Changes tree rows, then with the rows' prefixes (counters in MB, each counting what came before).
void BM_StatusMemory(benchmark::State& state) {
  std::string output = synthetic_status(100'000);
  for (auto _ : state) {
    double start = heap_megabytes();
    auto map = git::status::parse(empty_root(), output).value();
    double entries = heap_megabytes() - start;
    auto context = model::build_context("repo", discovery(), model::DiscoveryGeneration{1}, std::move(map));
    double with_folders = heap_megabytes() - start;
    auto rows = context->tree_rows({});
    double with_rows = heap_megabytes() - start;
    auto prefixes = model::path_tree::row_prefixes(rows);
    double with_prefixes = heap_megabytes() - start;
    state.counters["entries_MB"] = entries;
    state.counters["context_MB"] = with_folders;
    state.counters["rows_MB"] = with_rows;
    state.counters["prefixes_MB"] = with_prefixes;
  }
}
BENCHMARK(BM_StatusMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StagedChangesAndReadiness(benchmark::State& state) {
  auto map = git::status::parse(empty_root(), synthetic_status(100'000)).value();
  auto context = model::build_context("repo", discovery(), model::DiscoveryGeneration{1}, std::move(map));
  for (auto _ : state) benchmark::DoNotOptimize(context->commit_readiness());
}
BENCHMARK(BM_StagedChangesAndReadiness)->Unit(benchmark::kMillisecond);

// 100,000 files in one folder: the shape where drawing row by row rescans the most rows, since
// the folder's level has no later sibling for any of them.
std::vector<model::path_tree::TreeRow> flat_folder_rows() {
  std::vector<std::filesystem::path> paths;
  for (int i = 0; i < 100'000; ++i) paths.emplace_back("dir/file" + std::to_string(i));
  return model::path_tree::build_rows(paths, false);
}

// The prefixes of the whole Changes tree of the synthetic status, and of the flat folder.
void BM_RowPrefixes(benchmark::State& state) {
  std::vector<model::path_tree::TreeRow> rows;
  if (state.range(0) == 0) {
    auto map = git::status::parse(empty_root(), synthetic_status(100'000)).value();
    rows = model::build_context("repo", discovery(), model::DiscoveryGeneration{1}, std::move(map))->tree_rows({});
  } else {
    rows = flat_folder_rows();
  }
  for (auto _ : state) benchmark::DoNotOptimize(model::path_tree::row_prefixes(rows));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_RowPrefixes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One screenful of rows drawn one at a time from the middle of the flat folder, as a pane draws
// only its visible rows.
void BM_RowPrefixScreenful(benchmark::State& state) {
  auto rows = flat_folder_rows();
  for (auto _ : state) {
    for (std::size_t i = 50'000; i < 50'050; ++i) {
      benchmark::DoNotOptimize(model::path_tree::row_prefix(rows, i, rows[i].path, 2));
    }
  }
}
BENCHMARK(BM_RowPrefixScreenful)->Unit(benchmark::kMillisecond);

}  // namespace
