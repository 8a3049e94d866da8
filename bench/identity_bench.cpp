// The index part of an identity for many paths in a repository whose index holds 100,000 entries:
// Git selecting the paths against one listing of the whole index selected here. Where the two
// cross sets kWholeIndexFromPaths.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "git/identity/index_listing.hpp"
#include "git/identity/relative_path.hpp"
#include "scratch_repository.hpp"

namespace {

using namespace ovix;

constexpr int kEntries = 100'000;

std::string entry_path(int i) {
  std::string folder = std::to_string(i / 1000), file = std::to_string(i);
  return "d" + std::string(3 - folder.size(), '0') + folder + "/f" + std::string(6 - file.size(), '0') + file;
}

// A repository with kEntries index entries and no files in the working tree.
const std::filesystem::path& big_index() {
  static const bench::ScratchRepository repository(
      "identity-bench", "git init -q . && blob=$(echo x | git hash-object -w --stdin) && "
                        "awk -v b=$blob 'BEGIN { for (i = 0; i < " + std::to_string(kEntries) +
                        "; i++) printf \"100644 %s\\td%03d/f%06d\\n\", b, i / 1000, i }' | "
                        "git update-index --index-info");
  return repository.path();
}

// `count` index paths spread evenly over the index, normalized.
std::vector<std::filesystem::path> spread_paths(int count) {
  std::vector<std::filesystem::path> paths;
  for (int i = 0; i < count; ++i) paths.emplace_back(entry_path(static_cast<int>(std::int64_t{i} * kEntries / count)));
  return git::identity::normalize_paths(paths).value();
}

// Arguments: the number of paths, and the form (0 Git selects, 1 whole index).
void BM_IndexListing(benchmark::State& state) {
  const auto& root = big_index();
  auto paths = spread_paths(static_cast<int>(state.range(0)));
  auto form = state.range(1) == 0 ? git::identity::IndexListing::PerPath : git::identity::IndexListing::WholeIndex;
  git::GitSettings settings{"git", std::chrono::seconds(300), 256 * 1024 * 1024, 64 * 1024};
  for (auto _ : state) {
    auto listing = git::identity::read_index_listing(root, paths, form, settings, {});
    if (!listing) state.SkipWithError("git failed");
    benchmark::DoNotOptimize(listing);
  }
}
BENCHMARK(BM_IndexListing)
    ->ArgsProduct({{16, 64, 128, 256, 512, 1024}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_IndexListing)->Args({10'000, 0})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IndexListing)->Args({10'000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
